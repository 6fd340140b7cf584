#include "ui/ToolThread.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QtTest>

namespace {

// Reports a few statuses, then waits on its private event until stopped.
class WaitingWorker final : public TToolThread {
public:
    QStringList *trace = nullptr;

protected:
    void Execute() override {
        SetStatus(QStringLiteral("Working"));
        while (!Terminated())
            WaitEvent();
    }
};

// Waits the way a socket worker does: in its own thread's event dispatching,
// where nothing will ever arrive, until it is stopped.
class DispatchingWorker final : public TToolThread {
protected:
    void Execute() override {
        QEventLoop loop;
        SetStatus(QStringLiteral("Dispatching"));
        while (!Terminated())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
};

class QuickWorker final : public TToolThread {
public:
    QString resolved = QStringLiteral("192.0.2.1");
    QString status = QStringLiteral("Done");

protected:
    void Execute() override {
        SetResolved(resolved);
        SetStatus(status);
        Succeeded = true;
    }
};

// Its completion comes before it waits, as a lookup that ends at once does:
// the wait must see it.
class EarlyCompletionWorker final : public TToolThread {
protected:
    void Execute() override {
        SignalEvent();
        WaitEvent();
        SetStatus(QStringLiteral("Woke"));
    }
};

} // namespace

class TstToolThread : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stopWhileWaitingShowsStoppedAfterDone();
    void workerReportsOnlyToItsOwnBar();
    void completionBeforeWaitIsKept();
    void sortingOffWhileRunning();
    void stopWakesDispatchingWait();
};

void TstToolThread::stopWhileWaitingShowsStoppedAfterDone() {
    TStatusBar bar;
    bar.AddLabel(QStringLiteral("Status"));
    const int panel = bar.AddText();
    auto *worker = new WaitingWorker;
    worker->StatusBar = &bar;
    worker->StatusPanel = panel;
    int doneCalls = 0;
    QString statusAtDone;
    worker->OnTerminate = [&] {
        ++doneCalls;
        statusAtDone = bar.PanelText(panel);
    };
    auto life = worker->Life();
    QPointer<TToolThread> guard(worker);
    worker->Resume();
    QTRY_COMPARE_WITH_TIMEOUT(bar.PanelText(panel), QStringLiteral("Working"), 5000);
    worker->RequestTerminate();
    life->WaitServingEvents();
    QCOMPARE(doneCalls, 1);
    QCOMPARE(statusAtDone, QStringLiteral("Working"));
    QCOMPARE(bar.PanelText(panel), QStringLiteral("Stopped"));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
}

void TstToolThread::workerReportsOnlyToItsOwnBar() {
    TStatusBar barA, barB;
    for (TStatusBar *bar : {&barA, &barB}) {
        bar->AddLabel(QStringLiteral("Resolved"));
        bar->AddText(90, Qt::AlignHCenter);
        bar->AddLabel(QStringLiteral("Status"));
        bar->AddText(350);
    }
    // Two workers at once, each with its own bar and texts.
    auto *a = new QuickWorker;
    a->StatusBar = &barA;
    auto *b = new QuickWorker;
    b->StatusBar = &barB;
    b->resolved = QStringLiteral("198.51.100.2");
    b->status = QStringLiteral("Finished");
    for (QuickWorker *worker : {a, b}) {
        worker->ResolvedPanel = 1;
        worker->StatusPanel = 3;
    }
    auto lifeA = a->Life();
    auto lifeB = b->Life();
    a->Resume();
    b->Resume();
    lifeA->WaitServingEvents();
    lifeB->WaitServingEvents();
    QCOMPARE(barA.PanelText(1), QStringLiteral("192.0.2.1"));
    QCOMPARE(barA.PanelText(3), QStringLiteral("Done"));
    QCOMPARE(barB.PanelText(1), QStringLiteral("198.51.100.2"));
    QCOMPARE(barB.PanelText(3), QStringLiteral("Finished"));
    QTest::qWait(10);
}

void TstToolThread::completionBeforeWaitIsKept() {
    TStatusBar bar;
    const int panel = bar.AddText();
    auto *worker = new EarlyCompletionWorker;
    worker->StatusBar = &bar;
    worker->StatusPanel = panel;
    auto life = worker->Life();
    worker->Resume();
    // Without a Stop: only the early completion can end the wait.
    QTRY_VERIFY_WITH_TIMEOUT(life->Ended(), 3000);
    QCOMPARE(bar.PanelText(panel), QStringLiteral("Woke"));
    QTest::qWait(10);
}

void TstToolThread::sortingOffWhileRunning() {
    TListView list;
    list.SetColumns({QStringLiteral("A")});
    auto *worker = new WaitingWorker;
    worker->SortedList = &list;
    auto life = worker->Life();
    worker->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(!list.SortOnClick(), 5000);
    worker->RequestTerminate();
    life->WaitServingEvents();
    QVERIFY(list.SortOnClick());
    QTest::qWait(10);
}

void TstToolThread::stopWakesDispatchingWait() {
    TStatusBar bar;
    const int panel = bar.AddText();
    auto *worker = new DispatchingWorker;
    worker->StatusBar = &bar;
    worker->StatusPanel = panel;
    auto life = worker->Life();
    worker->Resume();
    QTRY_COMPARE_WITH_TIMEOUT(bar.PanelText(panel), QStringLiteral("Dispatching"), 5000);
    worker->RequestTerminate();
    QTRY_VERIFY_WITH_TIMEOUT(life->Ended(), 5000);
    QCOMPARE(bar.PanelText(panel), QStringLiteral("Stopped"));
    QTest::qWait(10);
}

QTEST_MAIN(TstToolThread)
#include "tst_toolthread.moc"
