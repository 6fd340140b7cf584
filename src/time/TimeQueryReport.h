#pragma once

#include <QString>
#include <QtGlobal>

// How a row of a time run ended.
enum class TTimeOutcome {
    Answered,      // the server gave its time
    Timeout,       // nothing within the time-out
    NoAnswer,      // the server closed before four bytes
    ConnectFailed, // the connection failed (refused, unreachable, reset)
    CantResolve,   // the server's name gave no address
};

// The outcome of one server row, with the texts of its columns.
struct TTimeRowResult {
    TTimeOutcome Outcome = TTimeOutcome::NoAnswer;
    QString Address;          // the column "IP Address": an address or "Can't resolve"
    QString Utc;              // the server's time, "Timeout", "No answer" or the error's description
    QString Local;            // the server's time in local time (answers only)
    QString Difference;       // server minus local clock, spelt out (answers only)
    qint64 ServerSeconds = 0; // the answer in seconds since 1900-01-01 UTC (answers only)
    qint64 DifferenceMs = 0;  // server minus local clock (answers only)
};

// What a run of TTimeQueries tells its owner, on the owner's thread, in order.
// None of these may spin the event loop or destroy the run.
class TTimeQueryReport {
public:
    virtual ~TTimeQueryReport() = default;
    // The run's status text ("Contacting host...").
    virtual void Status(const QString &text) = 0;
    // The share of rows done, 0 to 100.
    virtual void Progress(int percent) = 0;
    // Row `row` resolved: the address it will be asked at, or "Can't resolve".
    virtual void RowAddress(int row, const QString &address) = 0;
    // Row `row` ended (not told for a row that Stop ended).
    virtual void RowResult(int row, const TTimeRowResult &result) = 0;
    // The average difference as text; empty once the clock has been set by it.
    virtual void Average(const QString &text) = 0;
    // The run is over: after its last row, or on Stop.
    virtual void RunFinished(bool stopped) = 0;
};
