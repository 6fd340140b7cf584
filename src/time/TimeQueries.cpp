#include "time/TimeQueries.h"

#include "core/LogCategories.h"
#include "time/SystemClock.h"
#include "time/TimeProtocol.h"
#include "time/TimeTexts.h"
#include "time/WSTimeClient.h"

#include <QtNumeric>

#include <cerrno>

namespace {

constexpr qint64 NsPerMs = 1000000;
constexpr qint64 HalfSecondNs = 500 * NsPerMs;

// a / b rounded to the nearest whole number, halves away from zero; b > 0.
qint64 RoundedDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    const qint64 r = a % b;
    if (2 * (r < 0 ? -r : r) >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

// The description part of a socket report ("Error 10024 in function Connect
// (socket)" CR LF "Too many open files"), or the whole refusal text.
QString ReportReason(const QString &message) {
    const qsizetype lineEnd = message.lastIndexOf(QLatin1String("\r\n"));
    return lineEnd >= 0 ? message.mid(lineEnd + 2) : message;
}

QString ClockErrorReason(int error) {
    if (error == EPERM)
        return QStringLiteral("no permission, CAP_SYS_TIME is needed");
    if (error == EOVERFLOW)
        return QStringLiteral("the new time is out of range");
    return qt_error_string(error);
}

} // namespace

QString TTimeQueries::TimeoutErrorText() {
    return QStringLiteral("Error : Timeout (ms) must be a whole number from 1 to %1").arg(MaxTimeoutMs);
}

bool TTimeQueries::TimeoutFromText(const QString &text, int *ms) {
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 6)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int value = digits.toInt();
    if (value < 1 || value > MaxTimeoutMs)
        return false;
    *ms = value;
    return true;
}

TTimeQueries::TTimeQueries(TTimeQueryReport &report, QObject *parent)
    : QObject(parent), m_report(report), m_client(std::make_unique<TWSTimeClient>()) {
    m_deadline.setSingleShot(true);
    // The wall clock is what this tool measures and moves: the time-out runs on
    // the monotonic clock of the timers, precisely.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_phase == TPhase::Waiting)
            EndRow(TTimeOutcome::Timeout, QStringLiteral("Timeout"));
    });

    m_client->OnTime = [this](TWSTimeClient *, TDateTime dateTime) { TimeAnswered(dateTime); };
    m_client->OnDnsLookupDone = [this](TWSocket *, int error) { LookupDone(error); };
    m_client->OnSessionConnected = [this](TWSocket *sender, int error) {
        if (m_phase != TPhase::Waiting)
            return;
        if (error != 0) {
            EndRow(TTimeOutcome::ConnectFailed, WSocketErrorDesc(error));
            return;
        }
        // Of several addresses, the row names the one that answered.
        if (const QString peer = sender->GetPeerAddr(); peer != m_address && peer != QLatin1String("error")) {
            m_address = peer;
            m_report.RowAddress(m_row, peer);
        }
    };
    m_client->OnSessionClosed = [this](TWSocket *, int error) {
        // Closed by the server before its four bytes were complete.
        if (m_phase != TPhase::Waiting)
            return;
        if (error != 0)
            EndRow(TTimeOutcome::ConnectFailed, WSocketErrorDesc(error));
        else
            EndRow(TTimeOutcome::NoAnswer, QStringLiteral("No answer"));
    };
    m_client->OnError = [this](TWSocket *sender) {
        m_clientError = sender->LastErrorMessage();
        qCWarning(lcTime) << "time client:" << m_clientError;
    };
}

TTimeQueries::~TTimeQueries() {
    *m_alive = false;
    m_deadline.stop();
    // The client's last events must not reach a run that is going away.
    m_client->OnTime = nullptr;
    m_client->OnDnsLookupDone = nullptr;
    m_client->OnSessionConnected = nullptr;
    m_client->OnSessionClosed = nullptr;
    m_client->OnError = nullptr;
    m_client.reset();
}

TWSTimeClient &TTimeQueries::Client() {
    return *m_client;
}

bool TTimeQueries::Running() const {
    return m_phase != TPhase::Idle;
}
bool TTimeQueries::StopRequested() const {
    return m_stopRequested;
}
bool TTimeQueries::RowDone() const {
    return m_rowDone;
}
int TTimeQueries::CurrentRow() const {
    return m_row;
}
TDateTime TTimeQueries::DiffSum() const {
    return double(m_diffSumMs) / 86400000.0;
}
int TTimeQueries::DiffCount() const {
    return m_diffCount;
}
qint64 TTimeQueries::AverageDifferenceMs() const {
    return m_diffCount > 0 ? RoundedDiv(m_diffSumMs, m_diffCount) : 0;
}
bool TTimeQueries::AverageShown() const {
    return m_averageShown;
}

QString TTimeQueries::Host() const {
    return m_rows.value(m_row).Host;
}

bool TTimeQueries::RunTimeQueries(const QList<TTimeServerRow> &rows, const QString &timeoutText) {
    if (m_phase != TPhase::Idle || rows.isEmpty())
        return false;
    int timeoutMs = 0;
    if (!TimeoutFromText(timeoutText, &timeoutMs)) {
        m_report.Status(TimeoutErrorText());
        return false;
    }
    m_rows = rows;
    m_timeoutMs = timeoutMs;
    m_row = 0;
    m_stopRequested = false;
    m_diffSumMs = 0;
    m_diffCount = 0;
    m_phase = TPhase::Stepping;
    // The average on show belongs to the previous run, which Set Time no
    // longer applies.
    if (m_averageShown) {
        m_averageShown = false;
        m_report.Average(QString());
    }
    m_report.Progress(0);
    QTimer::singleShot(0, this, [this] { NextStep(); });
    return true;
}

void TTimeQueries::NextStep() {
    if (m_phase != TPhase::Stepping)
        return;
    while (m_row < m_rows.size()) {
        if (m_stopRequested) {
            Finish(true);
            return;
        }
        if (m_rows.at(m_row).Checked) {
            m_report.Status(QStringLiteral("Contacting ") + Host() + QStringLiteral("..."));
            QueryServer(Host());
            return;
        }
        // Unchecked rows keep their texts; the gauge moves on all the same.
        m_report.Progress((m_row * 100 + 100) / int(m_rows.size()));
        ++m_row;
    }
    Finish(m_stopRequested);
}

void TTimeQueries::QueryServer(const QString &host) {
    m_rowDone = false;
    m_address.clear();
    m_phase = TPhase::Resolving;
    if (!Resolver) {
        // Completes through LookupDone, at once for a dotted address.
        m_client->DnsLookup(host);
        return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    m_inResolver = true;
    const QString address = Resolver(host);
    if (!*alive)
        return;
    m_inResolver = false;
    if (m_stopRequested) {
        StopRow();
        return;
    }
    if (address.isEmpty())
        EndRow(TTimeOutcome::CantResolve, QString());
    else
        AddressKnown({address});
}

void TTimeQueries::LookupDone(int error) {
    if (m_phase != TPhase::Resolving || m_inResolver)
        return;
    const QStringList addresses = m_client->DnsResultList();
    if (error != 0 || addresses.isEmpty()) {
        qCDebug(lcTime) << Host() << "does not resolve:" << WSocketErrorDesc(error);
        EndRow(TTimeOutcome::CantResolve, QString());
        return;
    }
    AddressKnown(addresses);
}

void TTimeQueries::AddressKnown(const QStringList &addresses) {
    const QString host = Host();
    const QString address = addresses.first();
    m_address = address;
    m_report.RowAddress(m_row, address);
    m_report.Status(host + QStringLiteral(" resolved to : ") + address +
                    QStringLiteral(". Querying time..."));
    CloseClient();
    m_clientError.clear();
    m_client->SetProto(QStringLiteral("tcp"));
    m_client->SetAddrList(addresses);
    // A server with several addresses gives each its share of the time-out,
    // so that a silent one leaves time for the next.
    m_client->SetAttemptTimeout(std::max(1, m_timeoutMs / int(addresses.size())));
    m_phase = TPhase::Waiting;
    m_client->GetTime();
    if (m_phase != TPhase::Waiting)
        return;
    if (m_client->State() == wsClosed) {
        // Refused before any packet left (the reason was reported to OnError).
        EndRow(TTimeOutcome::ConnectFailed,
               m_clientError.isEmpty() ? QStringLiteral("No answer") : ReportReason(m_clientError));
        return;
    }
    m_report.Status(QStringLiteral("Waiting response from ") + host + QStringLiteral("..."));
    m_deadline.start(m_timeoutMs);
}

void TTimeQueries::TimeAnswered(TDateTime dateTime) {
    if (m_phase != TPhase::Waiting)
        return;
    // The answer counts whole seconds: the server's clock read somewhere in
    // [u, u + 1 s), at some moment of the round trip. Taking u as exact would
    // make every difference half a second too low on average (and Set Time
    // would then step a correct clock back), so the server's time is taken at
    // the middle of its second, at the middle of the round trip. In whole
    // milliseconds and UTC on both sides: exact whatever the zone, and sums
    // without drift.
    const qint64 serverMs = DateTimeToUnixMs(dateTime);
    const qint64 nowNs = qvx::RealtimeNowNs();
    qint64 askedNs = m_client->AskedAtNs();
    if (askedNs <= 0 || askedNs > nowNs)
        askedNs = nowNs; // the clock was stepped meanwhile: the round trip is unknown
    const qint64 middleNs = askedNs + (nowNs - askedNs) / 2;
    const qint64 differenceMs = RoundedDiv(serverMs * NsPerMs + HalfSecondNs - middleNs, NsPerMs);
    m_diffSumMs += differenceMs;
    ++m_diffCount;

    TTimeRowResult result;
    result.Outcome = TTimeOutcome::Answered;
    result.Address = m_address;
    result.Utc = TimeDateTimeText(dateTime);
    result.Local = TimeDateTimeText(LocalDateTimeToDateTime(dateTime));
    result.Difference = TimeDifferenceText(differenceMs);
    result.ServerSeconds = serverMs / 1000 + SecondsFrom1900To1970;
    result.DifferenceMs = differenceMs;
    RowEnded(result);
}

void TTimeQueries::EndRow(TTimeOutcome outcome, const QString &utcText) {
    TTimeRowResult result;
    result.Outcome = outcome;
    result.Address = outcome == TTimeOutcome::CantResolve ? QStringLiteral("Can't resolve") : m_address;
    result.Utc = utcText;
    RowEnded(result);
}

void TTimeQueries::RowEnded(const TTimeRowResult &result) {
    m_deadline.stop();
    m_phase = TPhase::Stepping;
    m_rowDone = true;
    CloseClient();
    if (result.Outcome == TTimeOutcome::CantResolve)
        m_report.RowAddress(m_row, result.Address);
    m_report.RowResult(m_row, result);
    if (result.Outcome == TTimeOutcome::Answered) {
        const QString average = TimeDifferenceText(AverageDifferenceMs());
        m_averageShown = !average.isEmpty();
        m_report.Average(average);
        m_report.Status(QStringLiteral("Response from ") + Host() + QStringLiteral(" received"));
    } else {
        m_report.Status(QStringLiteral("No response from ") + Host());
    }
    if (m_stopRequested) {
        Finish(true);
        return;
    }
    m_report.Progress((m_row * 100 + 100) / int(m_rows.size()));
    ++m_row;
    QTimer::singleShot(0, this, [this] { NextStep(); });
}

void TTimeQueries::StopRow() {
    // The row is left as it was; the gauge stays where it is.
    m_deadline.stop();
    m_phase = TPhase::Stepping;
    CloseClient();
    m_report.Status(QStringLiteral("No response from ") + Host());
    Finish(true);
}

void TTimeQueries::Stop() {
    if (m_phase == TPhase::Idle)
        return;
    m_stopRequested = true;
    if (m_phase == TPhase::Waiting || (m_phase == TPhase::Resolving && !m_inResolver))
        StopRow();
    // Otherwise the next step, or the Resolver's return, ends the run.
}

void TTimeQueries::Finish(bool stopped) {
    m_phase = TPhase::Idle;
    m_report.RunFinished(stopped);
}

void TTimeQueries::CloseClient() {
    // Abort also cancels a lookup still under way; its completion and the
    // close find the row no longer waiting.
    m_client->Abort();
}

bool TTimeQueries::SetClock() {
    if (m_phase != TPhase::Idle || !m_averageShown || !m_rowDone || m_diffSumMs == 0 || m_diffCount == 0)
        return false;
    // now + DiffSum / DiffCount, in nanoseconds of UTC: no local date fields,
    // so neither the zone nor a daylight-saving jump can shift the result.
    const qint64 whole = m_diffSumMs / m_diffCount;
    const qint64 rest = m_diffSumMs % m_diffCount;
    qint64 averageNs = 0;
    qint64 target = 0;
    int error = 0;
    if (qMulOverflow(whole, NsPerMs, &averageNs) ||
        qAddOverflow(averageNs, RoundedDiv(rest * NsPerMs, m_diffCount), &averageNs) ||
        qAddOverflow(qvx::RealtimeNowNs(), averageNs, &target))
        error = EOVERFLOW;
    else
        error = qvx::SetRealtimeClock(target);
    if (error != 0) {
        const QString reason = ClockErrorReason(error);
        qCWarning(lcTime) << "clock not set:" << reason;
        m_report.Status(QStringLiteral("Error : Local Clock not set (") + reason + QStringLiteral(")"));
        return false;
    }
    m_averageShown = false;
    m_report.Average(QString());
    m_report.Status(QStringLiteral("Local Clock Set"));
    return true;
}

void TTimeQueries::ClearAverage() {
    m_averageShown = false;
}
