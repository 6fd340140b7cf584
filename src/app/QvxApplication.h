#pragma once

#include <QApplication>

// The application object: an exception that reaches the event loop is
// discarded without a word, so a fault in one handler never ends the program.
class TQvxApplication final : public QApplication {
    Q_OBJECT

public:
    TQvxApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
