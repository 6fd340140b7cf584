#include "ui/widgets/TAnimate.h"

#include <QPainter>
#include <QTimer>

TAnimate::TAnimate(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setFixedSize(16, 16);
    setAccessibleName(QStringLiteral("Busy animation"));
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void TAnimate::SetActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        m_timer->start();
    else
        m_timer->stop();
    update();
}

void TAnimate::paintEvent(QPaintEvent *) {
    if (!m_active)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::WindowText);
    for (int i = 0; i < 12; ++i) {
        QColor color = base;
        color.setAlphaF(float((i + 12 - m_step) % 12 + 1) / 12.0f);
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, 3.5), QPointF(0, 7));
        painter.rotate(30);
    }
}
