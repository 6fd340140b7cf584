#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace qvx {

namespace {

bool Named(const QWidget *widget) {
    return !widget->accessibleName().isEmpty();
}

// A label that names: it has words (not a lone "." between octets).
QLabel *Caption(QWidget *widget) {
    auto *label = qobject_cast<QLabel *>(widget);
    if (!label)
        return nullptr;
    const QString text = label->text();
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }) ? label : nullptr;
}

bool IsPicture(const QWidget *widget) {
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && label->text().isEmpty() && !label->pixmap().isNull();
}

// A view of a whole result: named after the box or page that holds it when no
// caption stands beside it.
bool IsView(const QWidget *widget) {
    return qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget);
}

bool TakesCaption(const QWidget *widget) {
    return IsView(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QProgressBar *>(widget);
}

void Pair(QLabel *caption, QWidget *control) {
    if (Named(control))
        return;
    if (IsPicture(control)) {
        control->setAccessibleName(SpokenCaption(caption->text()));
        return;
    }
    if (!TakesCaption(control))
        return;
    control->setAccessibleName(SpokenCaption(caption->text()));
    if (!caption->buddy())
        caption->setBuddy(control);
}

// Captions and the controls beside them, row by row: in a grid the control
// right of a caption (a picture may stand left of its caption too), in a row
// of boxes the widget after it.
void PairInLayout(QLayout *layout) {
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        struct Cell {
            QWidget *widget;
            int row, column, columns;
        };
        QList<Cell> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            if (QWidget *widget = grid->itemAt(i)->widget())
                cells.append({widget, row, column, columns});
        }
        for (const Cell &left : cells)
            for (const Cell &right : cells)
                if (left.row == right.row && left.column + left.columns == right.column) {
                    if (QLabel *before = Caption(left.widget))
                        Pair(before, right.widget);
                    else if (QLabel *after = Caption(right.widget); after && IsPicture(left.widget))
                        Pair(after, left.widget);
                }
    } else if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        const bool across =
            box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
        QWidget *previous = nullptr;
        for (int i = 0; across && i < box->count(); ++i) {
            QWidget *widget = box->itemAt(i)->widget();
            if (!widget)
                continue;
            if (QLabel *caption = previous ? Caption(previous) : nullptr)
                Pair(caption, widget);
            previous = widget;
        }
    }
    for (int i = 0; layout && i < layout->count(); ++i)
        if (QLayout *inner = layout->itemAt(i)->layout())
            PairInLayout(inner);
}

// The title of the nearest group box, or the caption of the nearest page,
// that holds `widget`.
QString Context(const QWidget *widget) {
    for (const QWidget *inner = widget, *outer = widget->parentWidget(); outer;
         inner = outer, outer = outer->parentWidget()) {
        if (const auto *box = qobject_cast<const QGroupBox *>(outer); box && !box->title().isEmpty())
            return SpokenCaption(box->title());
        if (qobject_cast<const QStackedWidget *>(outer))
            if (const auto *pages = qobject_cast<const QTabWidget *>(outer->parentWidget()))
                if (const int index = pages->indexOf(const_cast<QWidget *>(inner)); index >= 0)
                    return SpokenCaption(pages->tabText(index));
    }
    // A window of its own (the DNS cache's list): its title.
    return widget->window() != widget ? widget->window()->windowTitle() : QString();
}

} // namespace

QString SpokenCaption(const QString &caption) {
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" is a written ampersand, a lone "&" marks the mnemonic.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        spoken += caption[i];
    }
    spoken = spoken.trimmed();
    if (spoken.endsWith(QLatin1Char(':')))
        spoken.chop(1);
    return spoken.trimmed();
}

void NameControls(QWidget *root) {
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets))
        if (QLayout *layout = widget->layout())
            PairInLayout(layout);
    for (QWidget *widget : std::as_const(widgets)) {
        if (Named(widget))
            continue;
        // Pages and their row of tabs take the name of what holds them.
        auto *pages = qobject_cast<QTabWidget *>(widget);
        if (auto *bar = qobject_cast<QTabBar *>(widget))
            pages = qobject_cast<QTabWidget *>(bar->parentWidget());
        if (pages || IsView(widget)) {
            const QString context = Context(pages ? pages : widget);
            if (!context.isEmpty())
                widget->setAccessibleName(context);
        }
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    for (QWidget *widget : std::as_const(widgets))
        if (!widget->objectName().isEmpty() && widget->accessibleIdentifier().isEmpty())
            widget->setAccessibleIdentifier(widget->objectName());
#endif
}

} // namespace qvx
