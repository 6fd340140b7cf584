#include "app/QvxApplication.h"

#include <QtTest>

#include <stdexcept>

namespace {

// A handler that fails the way a faulty tool handler would.
class Thrower final : public QObject {
public:
    int seen = 0;

protected:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::User) {
            ++seen;
            throw std::runtime_error("handler fault");
        }
        return QObject::event(event);
    }
};

} // namespace

class TstQvxApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exceptionReachingTheLoopIsDiscarded();
};

void TstQvxApplication::exceptionReachingTheLoopIsDiscarded() {
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // Both events are delivered: the first fault neither ends the program nor
    // stops the loop.
    QTRY_COMPARE_WITH_TIMEOUT(thrower.seen, 2, 5000);
    QEvent direct(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&thrower, &direct));
    QCOMPARE(thrower.seen, 3);
}

int main(int argc, char *argv[]) {
    TQvxApplication app(argc, argv);
    TstQvxApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qvxapplication.moc"
