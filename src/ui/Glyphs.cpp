#include "ui/Glyphs.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace qvx {

namespace {

// A round lamp: the ping pictures and the state of a watched server.
QIcon Lamp(const QColor &color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(QPointF(6, 6), 8);
    gradient.setColorAt(0, color.lighter(170));
    gradient.setColorAt(1, color);
    painter.setBrush(gradient);
    painter.setPen(QPen(color.darker(160), 1));
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(pixmap);
}

QIcon Standard(QStyle::StandardPixmap which) {
    return QApplication::style()->standardIcon(which);
}

QIcon Make(int index) {
    switch (index) {
    case 0:
        return Lamp(QColor(0, 170, 0));
    case 1:
        return Standard(QStyle::SP_DriveNetIcon);
    case 11:
        return Lamp(QColor(30, 90, 220));
    case 15:
        return Lamp(QColor(0, 190, 0));
    case 16:
        return Lamp(QColor(220, 30, 30));
    case 17:
        return Standard(QStyle::SP_DialogResetButton);
    case 20:
        return Standard(QStyle::SP_ComputerIcon);
    case 21:
        return Standard(QStyle::SP_MediaPlay);
    case 22:
        return Standard(QStyle::SP_MediaStop);
    case 25:
        return Standard(QStyle::SP_BrowserReload);
    case 34:
        return Standard(QStyle::SP_MessageBoxWarning);
    case 35:
        return Standard(QStyle::SP_MessageBoxCritical);
    default:
        return {};
    }
}

} // namespace

QIcon Glyph(int index) {
    // Icons are made on first use: a tab that is never shown costs nothing.
    static QHash<int, QIcon> cache;
    auto found = cache.constFind(index);
    if (found != cache.constEnd())
        return *found;
    return *cache.insert(index, Make(index));
}

} // namespace qvx
