#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvix"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvix"));
    window.show();
    // Smoke starts and start-up measurements end the program on their own.
    const int quitAfter = qEnvironmentVariableIntValue("QVX_QUIT_AFTER_MS");
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
