#include "core/Handoff.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <vector>

class TstHandoff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepsRunOnMainInOrder();
    void stepErrorIsRaisedInWorker();
    void nestedLoopServesAnotherWorker();
    void postedStepsKeepOrderWithBlockingOnes();
};

// Two workers streaming hand-offs: every step runs on the main thread, each
// worker's steps in its own order, none lost.
void TstHandoff::stepsRunOnMainInOrder() {
    constexpr int kSteps = 3000;
    std::vector<int> seen[2];
    std::atomic<int> offMain{0};
    QThread *workers[2];
    for (int w = 0; w < 2; ++w) {
        workers[w] = QThread::create([&, w] {
            for (int i = 0; i < kSteps; ++i)
                qvx::RunOnMainThread([&, w, i] {
                    if (!qvx::IsMainThread())
                        ++offMain;
                    seen[w].push_back(i);
                });
        });
        workers[w]->start();
    }
    for (QThread *worker : workers) {
        qvx::WaitServingEvents([worker] { return worker->isFinished(); });
        delete worker;
    }
    QCOMPARE(offMain.load(), 0);
    for (const std::vector<int> &steps : seen) {
        QCOMPARE(int(steps.size()), kSteps);
        for (int i = 0; i < kSteps; ++i)
            QCOMPARE(steps[size_t(i)], i);
    }
}

void TstHandoff::stepErrorIsRaisedInWorker() {
    QString caught;
    bool after = false;
    QThread *worker = QThread::create([&] {
        try {
            qvx::RunOnMainThread([] { throw std::runtime_error("step failed"); });
        } catch (const std::runtime_error &error) {
            caught = QString::fromLatin1(error.what());
        }
        qvx::RunOnMainThread([&] { after = true; });
    });
    worker->start();
    qvx::WaitServingEvents([worker] { return worker->isFinished(); });
    delete worker;
    QCOMPARE(caught, QStringLiteral("step failed"));
    QVERIFY(after);
}

// A step that waits, serving events, for another worker's hand-off (as an
// on-terminate handler that repaints, or a wait for a helper worker) must get it.
void TstHandoff::nestedLoopServesAnotherWorker() {
    std::atomic<bool> outerRunning{false};
    bool innerRan = false;
    bool outerSawInner = false;
    QThread *outer = QThread::create([&] {
        qvx::RunOnMainThread([&] {
            outerRunning = true;
            qvx::WaitServingEvents([&] { return innerRan; }, 5);
            outerSawInner = innerRan;
        });
    });
    QThread *inner = QThread::create([&] {
        while (!outerRunning)
            QThread::yieldCurrentThread();
        qvx::RunOnMainThread([&] { innerRan = true; });
    });
    outer->start();
    inner->start();
    qvx::WaitServingEvents([&] { return outer->isFinished() && inner->isFinished(); });
    delete outer;
    delete inner;
    QVERIFY(outerSawInner);
}

// A worker that posts many steps and then makes a blocking one: all of them run
// on the main thread in the order handed over, the blocking one last.
void TstHandoff::postedStepsKeepOrderWithBlockingOnes() {
    constexpr int kSteps = 20000; // more than may wait at once: the poster is held
    std::vector<int> seen;
    std::atomic<int> offMain{0};
    bool blockingSawAll = false;
    QThread *worker = QThread::create([&] {
        for (int i = 0; i < kSteps; ++i)
            qvx::PostToMainThread([&, i] {
                if (!qvx::IsMainThread())
                    ++offMain;
                seen.push_back(i);
            });
        qvx::PostToMainThread([] { throw std::runtime_error("dropped"); });
        qvx::RunOnMainThread([&] { blockingSawAll = int(seen.size()) == kSteps; });
    });
    worker->start();
    qvx::WaitServingEvents([worker] { return worker->isFinished(); });
    delete worker;
    QVERIFY(blockingSawAll);
    QCOMPARE(offMain.load(), 0);
    QCOMPARE(int(seen.size()), kSteps);
    for (int i = 0; i < kSteps; ++i)
        QCOMPARE(seen[size_t(i)], i);
}

QTEST_GUILESS_MAIN(TstHandoff)
#include "tst_handoff.moc"
