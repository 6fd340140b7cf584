#pragma once

#include "core/SysHelpers.h"
#include "time/TimeQueryReport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TWSTimeClient;

// One server of a run: its host text and whether it takes part.
struct TTimeServerRow {
    QString Host;
    bool Checked = true;
};

// The Time tool's run over its server list: each checked server is asked for
// the time over TCP, one after the other, and its difference from the local
// clock is averaged; the clock can then be set by that average.
//
// Everything happens on the owning thread's event loop: a run is started, goes
// on from socket events and its time-out timer, and ends with RunFinished; the
// caller never waits. Only a Resolver may spin a nested event loop while it
// looks a name up; the run copes with Stop, and with its own destruction,
// during that wait.
//
// A row ends on the answer, the time-out, a failed connection, a close before
// four bytes, a name that does not resolve, or Stop; the time client is closed
// at the end of every row, so that a server that holds its line cannot spoil
// the next one.
class TTimeQueries final : public QObject {
public:
    static constexpr int MaxTimeoutMs = 600000;
    // "Error : Timeout (ms) must be a whole number from 1 to 600000".
    static QString TimeoutErrorText();
    // The time-out of a run from its text: a whole number from 1 to 600000.
    static bool TimeoutFromText(const QString &text, int *ms);

    explicit TTimeQueries(TTimeQueryReport &report, QObject *parent = nullptr);
    ~TTimeQueries() override;
    Q_DISABLE_COPY_MOVE(TTimeQueries)

    // When set, each server is resolved through it (the DNS cache): the dotted
    // address, or an empty text when there is none. When empty, the time
    // client's own asynchronous lookup is used.
    std::function<QString(const QString &host)> Resolver;

    // Starts a run over `rows`, in order, with `timeoutText` milliseconds per
    // server, counted from the moment the server is asked. False when nothing
    // starts: a run is under way, there are no rows, or the time-out is not
    // valid (the status then says so). The first row is asked from the event
    // loop, after this returns.
    bool RunTimeQueries(const QList<TTimeServerRow> &rows, const QString &timeoutText);
    // Ends the run: the row being asked ends unanswered and the run finishes
    // after its status (at once, or when a Resolver that is looking a name up
    // returns).
    void Stop();

    bool Running() const;
    bool StopRequested() const;
    // The last row asked has ended (it stays false when Stop ended it).
    bool RowDone() const;
    // The row being asked, or the last one.
    int CurrentRow() const;
    // Sum of the differences of the run's answers, in days, and their count.
    TDateTime DiffSum() const;
    int DiffCount() const;
    // The run's average difference, server minus local clock, to the millisecond.
    qint64 AverageDifferenceMs() const;
    // The average is on show (and the clock not yet set by it).
    bool AverageShown() const;

    // Sets the clock to now + the average difference, once per run: only when
    // no run is under way, the average is on show, the last row ended and the
    // average is not 0. Reports "Local Clock Set" and withdraws the average, or
    // reports why the clock was not set and changes nothing. True when set.
    bool SetClock();
    // The owner cleared the average from view: the clock cannot be set by it.
    void ClearAverage();

    TWSTimeClient &Client();

private:
    enum class TPhase { Idle, Stepping, Resolving, Waiting };

    void NextStep();
    void QueryServer(const QString &host);
    void LookupDone(int error);
    // The server's addresses, tried in this order.
    void AddressKnown(const QStringList &addresses);
    void TimeAnswered(TDateTime dateTime);
    void EndRow(TTimeOutcome outcome, const QString &utcText);
    void RowEnded(const TTimeRowResult &result);
    void StopRow();
    void Finish(bool stopped);
    void CloseClient();
    QString Host() const;

    TTimeQueryReport &m_report;
    std::unique_ptr<TWSTimeClient> m_client;
    QTimer m_deadline;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QList<TTimeServerRow> m_rows;
    int m_row = 0;
    int m_timeoutMs = 4000;
    TPhase m_phase = TPhase::Idle;
    bool m_inResolver = false;
    bool m_stopRequested = false;
    bool m_rowDone = false;
    QString m_address;
    QString m_clientError;

    qint64 m_diffSumMs = 0;
    int m_diffCount = 0;
    bool m_averageShown = false;
};
