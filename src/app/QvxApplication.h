#pragma once

#include <QApplication>

// The application object: an exception that reaches the event loop is
// discarded without a word, so a fault in one handler never ends the program.
// It names the program's desktop entry and gives every window the
// application icon.
class TQvxApplication final : public QApplication {
    Q_OBJECT

public:
    TQvxApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
