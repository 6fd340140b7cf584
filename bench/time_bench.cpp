// Times one run of the Time tool's server loop over the given servers, on the
// main thread's event loop as the Time tab runs it.
// Usage: time_bench TIMEOUT_MS ADDRESS...
// Prints: servers=<n> answered=<n> query_ms=<ms>
#include "time/TimeQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

class TCountingReport final : public TTimeQueryReport {
public:
    int Answered = 0;
    void Status(const QString &) override {}
    void Progress(int) override {}
    void RowAddress(int, const QString &) override {}
    void RowResult(int, const TTimeRowResult &result) override {
        Answered += result.Outcome == TTimeOutcome::Answered ? 1 : 0;
    }
    void Average(const QString &) override {}
    void RunFinished(bool) override { QCoreApplication::quit(); }
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TIMEOUT_MS ADDRESS...\n", argv[0]);
        return 2;
    }
    QList<TTimeServerRow> rows;
    for (int i = 2; i < argc; ++i)
        rows.append({QString::fromLocal8Bit(argv[i]), true});
    TCountingReport report;
    TTimeQueries queries(report);
    QElapsedTimer took;
    took.start();
    if (!queries.RunTimeQueries(rows, QString::fromLocal8Bit(argv[1])))
        return 1;
    app.exec();
    std::printf("servers=%lld answered=%d query_ms=%.1f\n", static_cast<long long>(rows.size()),
                report.Answered, double(took.nsecsElapsed()) / 1e6);
    return report.Answered == rows.size() ? 0 : 1;
}
