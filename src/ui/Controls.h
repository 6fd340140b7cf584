#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QBoxLayout;
class QMenu;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TAnimate;
class TListView;
class TStatusBar;

// Small factories for the controls of the tool tabs, so that every tab makes
// its controls the same way: named after their form names, with the same
// defaults for histories, edits, buttons and result views. Widths are the
// designed ones, scaled for the interface font (DesignedSize.h).
namespace qvx::controls {

QLabel *Label(QWidget *parent, const char *name, const QString &text);
// An editable box with a drop-down history; the history is kept by the
// controller, so typing Enter never adds to it by itself.
QComboBox *HistoryBox(QWidget *parent, const char *name, int minimumWidth = 160);
QLineEdit *Edit(QWidget *parent, const char *name, const QString &text, int width = 50);
QPushButton *Button(QWidget *parent, const char *name, const QString &text, int glyph = -1);
TAnimate *Animation(QWidget *parent, const char *name);
// A report list view: full-row select, read-only.
TListView *ListView(QWidget *parent, const char *name, const QStringList &columns,
                    const QList<int> &widths = {}, bool multiSelect = false);
// A read-only memo; lines wrap unless the memo scrolls both ways.
QPlainTextEdit *Memo(QWidget *parent, const char *name, bool wrap = true);
TStatusBar *StatusBar(QWidget *parent, const char *name);
// The status bar most tool tabs share: "Resolved", the resolved address,
// "Status", and the status text taking the free width. The two text panels
// land at the indexes the tab defines for itself and its worker.
TStatusBar *ResolvedStatusBar(QWidget *parent, const char *name, int resolvedPanel, int statusPanel);
QGroupBox *GroupBox(QWidget *parent, const char *name, const QString &title);

// The Start / Stop / Clear column at the top right of a tab: Start and Stop
// share one place (Stop hidden while idle), Clear below them.
// A submenu and a plain entry of a menu, named after their form names.
QMenu *SubMenu(QMenu *parent, const char *name, const QString &title);
QAction *MenuEntry(QMenu *menu, const char *name, const QString &text);
QBoxLayout *ButtonColumn(QPushButton *start, QPushButton *stop, QPushButton *clear);

} // namespace qvx::controls
