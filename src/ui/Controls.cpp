#include "ui/Controls.h"

#include "ui/DesignedSize.h"
#include "ui/Glyphs.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvx::controls {

QLabel *Label(QWidget *parent, const char *name, const QString &text) {
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

QComboBox *HistoryBox(QWidget *parent, const char *name, int minimumWidth) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(Designed(minimumWidth));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

QLineEdit *Edit(QWidget *parent, const char *name, const QString &text, int width) {
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    if (width > 0)
        edit->setFixedWidth(Designed(width));
    return edit;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text, int glyph) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    if (glyph >= 0)
        button->setIcon(Glyph(glyph));
    button->setAutoDefault(false);
    return button;
}

TAnimate *Animation(QWidget *parent, const char *name) {
    auto *animation = new TAnimate(parent);
    animation->setObjectName(QLatin1String(name));
    return animation;
}

TListView *ListView(QWidget *parent, const char *name, const QStringList &columns, const QList<int> &widths,
                    bool multiSelect) {
    auto *list = new TListView(parent);
    list->setObjectName(QLatin1String(name));
    list->SetColumns(columns, widths);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (multiSelect)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QPlainTextEdit *Memo(QWidget *parent, const char *name, bool wrap) {
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (!wrap)
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

TStatusBar *StatusBar(QWidget *parent, const char *name) {
    auto *bar = new TStatusBar(parent);
    bar->setObjectName(QLatin1String(name));
    return bar;
}

TStatusBar *ResolvedStatusBar(QWidget *parent, const char *name, int resolvedPanel, int statusPanel) {
    TStatusBar *bar = StatusBar(parent, name);
    bar->AddLabel(QStringLiteral("Resolved"));
    [[maybe_unused]] const int resolved = bar->AddText(90, Qt::AlignHCenter);
    bar->AddLabel(QStringLiteral("Status"));
    [[maybe_unused]] const int status = bar->AddText();
    Q_ASSERT(resolved == resolvedPanel && status == statusPanel);
    return bar;
}

QGroupBox *GroupBox(QWidget *parent, const char *name, const QString &title) {
    auto *box = new QGroupBox(title, parent);
    if (name)
        box->setObjectName(QLatin1String(name));
    return box;
}

QMenu *SubMenu(QMenu *parent, const char *name, const QString &title) {
    QMenu *menu = parent->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

QAction *MenuEntry(QMenu *menu, const char *name, const QString &text) {
    QAction *entry = menu->addAction(text);
    entry->setObjectName(QLatin1String(name));
    return entry;
}

QBoxLayout *ButtonColumn(QPushButton *start, QPushButton *stop, QPushButton *clear) {
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(start);
    column->addWidget(stop);
    if (clear)
        column->addWidget(clear);
    column->addStretch(1);
    stop->hide();
    return column;
}

} // namespace qvx::controls
