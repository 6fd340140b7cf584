#include "portscan/PortScanEngine.h"

#include "core/LogCategories.h"
#include "net/DescriptorLimit.h"
#include "net/Wsocket.h"
#include "portscan/ServiceTable.h"

#include <QCoreApplication>

#include <charconv>

struct TPortScanEngine::Attempt {
    std::unique_ptr<TWSocket> Socket;
    AttemptList::iterator Self;
    qint32 Port = 0;
    // Still awaiting an answer, or an open connection: not to be reclaimed.
    bool InUse = true;
    bool Reclaimable = false;
    bool Connected = false;
    // Its connection reached another socket of this scan, not a listener.
    bool ReachesScan = false;
    // The attempt has had its answer (or its time-out): later events of its
    // socket change nothing.
    bool Answered = false;
    // Milliseconds on the scan's clock after which no answer counts.
    qint64 Deadline = 0;
    // Its place among the attempts that wait for their time-out, if it has one.
    std::list<AttemptList::iterator>::iterator UnansweredPos;
    bool AwaitsTimeout = false;
    qsizetype DataKept = 0;
    // Milliseconds on the scan's clock when it was found open, and when it
    // last sent something (-1: nothing yet).
    qint64 OpenedAt = 0;
    qint64 LastDataAt = -1;

    // A spare attempt taken again: everything but its socket and its place.
    void Reset(qint32 port) {
        Port = port;
        InUse = true;
        Reclaimable = false;
        Connected = false;
        ReachesScan = false;
        Answered = false;
        Deadline = 0;
        AwaitsTimeout = false;
        DataKept = 0;
        OpenedAt = 0;
        LastDataAt = -1;
    }
};

namespace {

// One read of an open port's data that is kept: far more than any greeting,
// and a block of the data log that the window shows at once.
constexpr qsizetype kKeepChunk = 4 * 1024;
// One read of data past the limits, which is dropped: larger, so that a port
// that streams costs few reads, small enough that it cannot keep the scan's
// thread on itself.
constexpr qsizetype kDropChunk = 64 * 1024;

// Failures of an attempt that a freed descriptor or port cures: the scan waits
// for one instead of ending.
bool IsResourceShortage(int code) {
    return code == WSAEMFILE || code == 10055 /* no buffer space */ || code == 10049 /* no local port */;
}

// The end's note on the ports that never answered.
QString SilentText(qint64 count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" port did not answer") : QStringLiteral(" ports did not answer")) +
           QStringLiteral(" (filtered or host down)");
}

// The port as the text the socket takes, without the general number
// formatting: an attempt per port makes its cost count.
QString PortText(qint32 port) {
    char digits[12];
    const char *const end = std::to_chars(digits, digits + sizeof digits, port).ptr;
    return QString::fromLatin1(digits, end - digits);
}

QString Kilobytes(qsizetype bytes) {
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

} // namespace

TPortScanEngine::TPortScanEngine(TPortScanSettings settings, TPortScanReport &report,
                                 std::function<bool()> stopRequested)
    : m_settings(std::move(settings)), m_report(report), m_stopRequested(std::move(stopRequested)) {
    m_timeoutTimer.setSingleShot(true);
    m_timeoutTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timeoutTimer, &QTimer::timeout, [this] { ExpireAttempts(); });
}

TPortScanEngine::~TPortScanEngine() = default;

bool TPortScanEngine::Stopped() const {
    return m_stopRequested && m_stopRequested();
}

void TPortScanEngine::WaitWhile(const std::function<bool()> &condition) {
    // The thread's own dispatching runs the socket handlers; a Stop wakes it.
    while (!Stopped() && condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TPortScanEngine::Run() {
    m_report.ScanBegins();
    m_pending = 0;
    std::vector<qint32> ports = m_settings.Ports;
    if (m_settings.Ports.empty())
        for (qint64 port = m_settings.StartPort; port <= m_settings.StopPort; ++port)
            ports.push_back(qint32(port));
    m_answerCounter = 0;
    m_total = qint64(ports.size());
    m_maxPending = qMax(1, m_settings.MaxPending);
    m_readBuffer.resize(kDropChunk);
    m_clock.start();
    if (!ports.empty() && ResolveHost()) {
        // Each address has the attempt time-out (the socket moves on to the
        // next when it passes); the attempt as a whole has all of theirs.
        m_attemptSpanMs = qint64(m_settings.AttemptTimeoutMs) * m_addresses.size();
        CapToDescriptorLimit();
        for (auto next = ports.cbegin(); next != ports.cend() && !Stopped(); ++next) {
            const qint32 port = *next;
            StartResult started = StartAttempt(qint32(port));
            while (started == StartResult::NoDescriptor && !Stopped()) {
                if (!WaitForDescriptor()) {
                    m_failure = QStringLiteral("Error : cannot connect to ") + m_settings.Host +
                                QStringLiteral(" : ") + WSocketErrorDesc(m_connectError);
                    started = StartResult::Failed;
                    break;
                }
                started = StartAttempt(qint32(port));
            }
            if (started != StartResult::Started)
                break;
            ++m_pending;
            m_report.AttemptStarted(qint32(port), m_pending);
            WaitWhile([this] { return m_pending >= m_maxPending; });
            if (!Stopped())
                ReclaimOne();
        }
        if (m_failure.isEmpty()) {
            WaitWhile([this] { return m_pending > 0; });
            WaitForLateData();
        }
    }
    m_timeoutTimer.stop();
    m_unanswered.clear();
    // The data log keeps the note on silent ports beside what the ports sent.
    if (m_failure.isEmpty() && m_silentCount > 0 && !Stopped())
        m_report.LogLine(SilentText(m_silentCount));
    // Open connections are closed with the rest: the scan leaves nothing behind.
    for (Attempt &attempt : m_attempts)
        attempt.Socket->Close();
    m_reclaimable.clear();
    m_attempts.clear();
    m_spare.clear();
    m_unansweredSpare.clear();
    m_report.Status(EndText());
}

QString TPortScanEngine::EndText() const {
    if (!m_failure.isEmpty())
        return m_failure;
    QStringList notes;
    if (m_silentCount > 0)
        notes << SilentText(m_silentCount);
    if (!m_capNote.isEmpty())
        notes << m_capNote;
    if (m_portLimitReached || m_totalLimitNoted)
        notes << QStringLiteral("Data limit reached: only the first ") + Kilobytes(m_settings.PortDataLimit) +
                     QStringLiteral(" of each port and ") + Kilobytes(m_settings.TotalDataLimit) +
                     QStringLiteral(" in all are shown");
    return notes.join(QStringLiteral("; "));
}

// Every attempt has had its answer, but a port found open in the last moments
// may not have sent its greeting yet: closing now would lose it. The open
// connections are read on until each is done (it sent something and went
// quiet, or closed) or its grace is over.
void TPortScanEngine::WaitForLateData() {
    if (!m_settings.ViewData || m_settings.LateDataGraceMs <= 0)
        return;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    // Looked at again after every event (data, a close) and when the timer
    // wakes the thread at the next connection's time.
    WaitWhile([this, &wake] {
        const qint64 now = m_clock.elapsed();
        qint64 next = -1;
        for (const Attempt &attempt : m_attempts) {
            const qint64 due = LateDataDue(attempt);
            if (due > now && (next < 0 || due < next))
                next = due;
        }
        if (next < 0)
            return false;
        wake.start(int(next - now));
        return true;
    });
}

// When an open connection's late data is no longer waited for, on the
// scan's clock; 0 when it is not waited for at all.
qint64 TPortScanEngine::LateDataDue(const Attempt &attempt) const {
    if (!attempt.Connected || attempt.Socket->State() == wsClosed)
        return 0;
    const qint64 graceEnd = attempt.OpenedAt + m_settings.LateDataGraceMs;
    if (attempt.LastDataAt < 0)
        return graceEnd;
    return qMin(graceEnd, attempt.LastDataAt + m_settings.LateDataQuietMs);
}

// The host is resolved once: every attempt then connects by address, so a
// slow or failing resolver is met once, and a Stop is seen while it works.
bool TPortScanEngine::ResolveHost() {
    const QString host = m_settings.Host.trimmed();
    if (WSocketIsAddressText(host)) {
        // The first connect tells whether the text is a valid address.
        m_addresses = QStringList{host};
        return true;
    }
    TWSocket resolver;
    resolver.SetMultiThreaded(true);
    resolver.SetFamily(m_settings.Family);
    bool done = false;
    int error = 0;
    QString refusal;
    resolver.OnError = [&refusal](TWSocket *sender) { refusal = sender->LastErrorMessage(); };
    resolver.OnDnsLookupDone = [&](TWSocket *, int code) {
        done = true;
        error = code;
    };
    resolver.DnsLookup(host);
    WaitWhile([&done] { return !done; });
    if (!done)
        return false; // stopped
    if (error == 0 && !resolver.DnsResultList().isEmpty()) {
        m_addresses = resolver.DnsResultList();
        return true;
    }
    const QString reason = !refusal.isEmpty()
                               ? refusal
                               : QStringLiteral("Cannot convert host address '%1', Error #%2 (%3)")
                                     .arg(host)
                                     .arg(error)
                                     .arg(WSocketErrorDesc(error));
    qCDebug(lcPortScan) << "scan host not resolved:" << reason;
    m_failure =
        QStringLiteral("Error : cannot connect to ") + m_settings.Host + QStringLiteral(" : ") + reason;
    return false;
}

// Every outstanding attempt holds a descriptor, and so does every open port
// until the end: a setting above what the open file limit leaves would make
// attempts fail part-way.
void TPortScanEngine::CapToDescriptorLimit() {
    const long limit = qvx::RaiseDescriptorLimit();
    const int open = qvx::OpenDescriptorCount();
    if (limit <= 0 || open < 0)
        return;
    const long budget = limit - open - DescriptorReserve;
    if (m_maxPending <= budget)
        return;
    m_maxPending = int(qMax(1L, budget));
    m_capNote = QStringLiteral("Simultaneous connections limited to ") + QString::number(m_maxPending) +
                QStringLiteral(" by the open file limit (") + QString::number(limit) + QLatin1Char(')');
    qCDebug(lcPortScan) << m_capNote;
    m_report.Status(m_capNote);
}

// A spare attempt when there is one, else a new one with its socket; its
// handlers hold the attempt, which keeps its address in either list.
TPortScanEngine::Attempt &TPortScanEngine::NewAttempt(qint32 port) {
    if (!m_spare.empty()) {
        m_attempts.splice(m_attempts.end(), m_spare, m_spare.begin());
        Attempt &attempt = m_attempts.back();
        attempt.Reset(port);
        return attempt;
    }
    m_attempts.emplace_back();
    Attempt &attempt = m_attempts.back();
    attempt.Self = std::prev(m_attempts.end());
    attempt.Port = port;
    attempt.Socket = std::make_unique<TWSocket>();
    TWSocket *const socket = attempt.Socket.get();
    Attempt *const self = &attempt;
    socket->OnSessionConnected = [this, self](TWSocket *, int error) { SessionConnected(*self, error); };
    socket->OnSessionClosed = [this, self](TWSocket *, int) { SessionClosed(*self); };
    // Errors of single attempts are not reported; one inside Connect is looked at below.
    socket->OnError = [this](TWSocket *sender) {
        if (m_inConnect && m_connectFailure.isEmpty()) {
            m_connectFailure = sender->LastErrorMessage();
            m_connectError = sender->LastError();
        }
    };
    // Without a reader the socket drops what arrives: nothing is shown.
    if (m_settings.ViewData)
        socket->OnDataAvailable = [this, self](TWSocket *, int) { DataAvailable(*self); };
    socket->SetMultiThreaded(true);
    socket->SetAttemptTimeout(m_settings.AttemptTimeoutMs);
    return attempt;
}

TPortScanEngine::StartResult TPortScanEngine::StartAttempt(qint32 port) {
    Attempt &attempt = NewAttempt(port);
    TWSocket *const socket = attempt.Socket.get();
    m_connectFailure.clear();
    m_connectError = 0;
    m_inConnect = true;
    try {
        if (m_addresses.size() == 1)
            socket->SetAddr(m_addresses.constFirst());
        else
            socket->SetAddrList(m_addresses);
        socket->SetPort(PortText(port));
        socket->Connect();
    } catch (const ESocketException &error) {
        m_connectFailure = error.Message();
    }
    m_inConnect = false;
    if (m_connectFailure.isEmpty()) {
        if (m_settings.AttemptTimeoutMs > 0 && !attempt.Answered) {
            attempt.Deadline = m_clock.elapsed() + m_attemptSpanMs;
            if (m_unansweredSpare.empty()) {
                attempt.UnansweredPos = m_unanswered.insert(m_unanswered.end(), attempt.Self);
            } else {
                attempt.UnansweredPos = m_unansweredSpare.begin();
                *attempt.UnansweredPos = attempt.Self;
                m_unanswered.splice(m_unanswered.end(), m_unansweredSpare, attempt.UnansweredPos);
            }
            attempt.AwaitsTimeout = true;
            ArmTimeout();
        }
        return StartResult::Started;
    }
    // The attempt never started, so no answer will come for it.
    m_attempts.pop_back();
    if (IsResourceShortage(m_connectError)) {
        qCDebug(lcPortScan) << "attempt to port" << port << "waits for a descriptor:" << m_connectFailure;
        return StartResult::NoDescriptor;
    }
    m_failure = QStringLiteral("Error : cannot connect to ") + m_settings.Host + QStringLiteral(" : ") +
                m_connectFailure.simplified();
    return StartResult::Failed;
}

// Out of descriptors: an outstanding attempt gives its own back when it is
// refused, so wait for one; when none is outstanding, every descriptor of the
// scan is an open connection, and the oldest is closed to go on. False when
// the scan holds nothing it could give back.
bool TPortScanEngine::WaitForDescriptor() {
    if (m_pending > 0) {
        const int before = m_pending;
        WaitWhile([this, before] { return m_pending >= before; });
        return true;
    }
    for (Attempt &attempt : m_attempts) {
        if (attempt.Connected && attempt.Socket->State() != wsClosed) {
            m_report.LogLine(QStringLiteral("Port ") + QString::number(attempt.Port) +
                             QStringLiteral(": connection closed early, the open file limit is reached"));
            attempt.Socket->Close();
            return true;
        }
    }
    return false;
}

void TPortScanEngine::MarkReclaimable(Attempt &attempt) {
    attempt.InUse = false;
    if (attempt.Reclaimable)
        return;
    attempt.Reclaimable = true;
    m_reclaimable.push_back(attempt.Self);
}

void TPortScanEngine::ReclaimOne() {
    if (m_reclaimable.empty())
        return;
    const AttemptList::iterator it = m_reclaimable.front();
    m_reclaimable.pop_front();
    it->Socket->Close();
    m_spare.splice(m_spare.begin(), m_attempts, it);
}

// A connect to a port of our own address with nothing listening can still
// succeed: when the system picks that very port as the attempt's source port,
// the SYN meets its own socket (a self-connect), and when two attempts of the
// scan pick each other's destination ports as source ports, they meet each
// other (a simultaneous open). Either looks open and is not: no listener ever
// accepted. Both ends are sockets of this scan, so their local ends tell. The
// other end of a simultaneous open is the attempt to this one's source port,
// so only that attempt's socket is asked for its local end.
bool TPortScanEngine::ReachesOnlyItself(Attempt &attempt) {
    if (attempt.ReachesScan)
        return true;
    TWSocket *socket = attempt.Socket.get();
    const QString peerAddr = socket->GetPeerAddr();
    const QString localAddr = socket->GetXAddr();
    // Another machine's port cannot be a socket of ours.
    if (peerAddr != localAddr)
        return false;
    const QString peerPort = socket->GetPeerPort();
    const QString localPort = socket->GetXPort();
    if (peerPort == localPort)
        return true;
    bool numeric = false;
    const qint32 sourcePort = localPort.toInt(&numeric);
    if (!numeric)
        return false;
    for (Attempt &other : m_attempts) {
        if (other.Port != sourcePort || &other == &attempt || other.Socket->State() == wsClosed)
            continue;
        if (other.Socket->GetXPort() == peerPort && other.Socket->GetXAddr() == peerAddr) {
            // Its own connect event, due or already seen, tells the same.
            other.ReachesScan = true;
            return true;
        }
    }
    return false;
}

int TPortScanEngine::GaugeValue() const {
    // A single port has nothing to divide: its only answer completes it.
    if (m_total <= 1)
        return 100;
    return int((m_answerCounter - 1) * 100 / (m_total - 1));
}

void TPortScanEngine::SessionConnected(Attempt &attempt, int error) {
    // A late event of an attempt already given up changes nothing.
    if (attempt.Answered)
        return;
    bool open = error == 0;
    if (open && ReachesOnlyItself(attempt)) {
        qCDebug(lcPortScan) << "port" << attempt.Port << "reached a socket of the scan, not a listener";
        open = false;
    }
    // Refused (or met only the scan itself) is an answer; any other failure
    // means nothing answered in time.
    const bool silent = error != 0 && error != WSAECONNREFUSED;
    Answer(attempt, open, silent);
    // Such a connection is closed like a refused one (which the socket closes itself).
    if (error == 0 && !open)
        attempt.Socket->Close();
}

void TPortScanEngine::Answer(Attempt &attempt, bool open, bool silent) {
    attempt.Answered = true;
    if (attempt.AwaitsTimeout) {
        m_unansweredSpare.splice(m_unansweredSpare.begin(), m_unanswered, attempt.UnansweredPos);
        attempt.AwaitsTimeout = false;
    }
    ++m_answerCounter;
    ++(open ? m_openCount : silent ? m_silentCount : m_refusedCount);
    TPortAnswer answer;
    answer.Port = attempt.Port;
    answer.Open = open;
    answer.Silent = silent;
    if (open) {
        attempt.Connected = true;
        attempt.OpenedAt = m_clock.elapsed();
        answer.Peer = attempt.Socket->GetPeerAddr();
        answer.Service = GetServiceFromPort(attempt.Port);
    } else {
        MarkReclaimable(attempt);
    }
    answer.Pending = m_pending; // still counts this attempt
    answer.Gauge = GaugeValue();
    --m_pending;
    m_report.AttemptAnswered(answer);
}

// The timer runs to the first unanswered attempt's deadline; the attempts
// behind it started later, so their deadlines are later too.
void TPortScanEngine::ArmTimeout() {
    if (m_unanswered.empty() || m_timeoutTimer.isActive())
        return;
    const qint64 due = m_unanswered.front()->Deadline - m_clock.elapsed();
    m_timeoutTimer.start(int(qBound(qint64(0), due, m_attemptSpanMs)));
}

// An attempt past its deadline is given up: it counts as answered without a
// connection, as a refused one does, and its socket is closed.
void TPortScanEngine::ExpireAttempts() {
    const qint64 now = m_clock.elapsed();
    while (!m_unanswered.empty() && m_unanswered.front()->Deadline <= now && !Stopped()) {
        Attempt &attempt = *m_unanswered.front();
        Answer(attempt, false, true);
        attempt.Socket->Close();
    }
    ArmTimeout();
}

void TPortScanEngine::SessionClosed(Attempt &attempt) {
    m_succeeded = true;
    MarkReclaimable(attempt);
}

void TPortScanEngine::DataAvailable(Attempt &attempt) {
    // Reading nothing ends the socket's receive loop: a Stop is obeyed at once.
    if (Stopped() || !attempt.Connected)
        return;
    TWSocket *socket = attempt.Socket.get();
    const bool keeping =
        attempt.DataKept < m_settings.PortDataLimit && m_totalKept < m_settings.TotalDataLimit;
    const int n = socket->Receive(m_readBuffer.data(), int(keeping ? kKeepChunk : kDropChunk));
    if (n <= 0)
        return;
    attempt.LastDataAt = m_clock.elapsed();
    if (attempt.Port == 19 && m_settings.ChargenProtect) {
        m_report.LogLine(QStringLiteral("Port 19 chargen detected - protection on : socket closed"));
        socket->Close();
        return;
    }
    KeepData(attempt, m_readBuffer.constData(), n);
}

// What is kept is bounded per port and in all, as an answer memo is: a port
// that never stops sending is still read, so that it does not stall, but past
// the bound its data is dropped.
void TPortScanEngine::KeepData(Attempt &attempt, const char *data, qsizetype size) {
    const qsizetype portRoom = m_settings.PortDataLimit - attempt.DataKept;
    const qsizetype totalRoom = m_settings.TotalDataLimit - m_totalKept;
    const qsizetype keep = qMax<qsizetype>(0, qMin(size, qMin(portRoom, totalRoom)));
    if (keep > 0) {
        TPortData chunk;
        chunk.Port = attempt.Port;
        chunk.Service = GetServiceFromPort(attempt.Port);
        // Texts are 8-bit: every byte shows as the character of the same code.
        chunk.Text = QString::fromLatin1(data, keep);
        const qsizetype lineFeed = chunk.Text.indexOf(QLatin1Char('\n'));
        if (lineFeed >= 0)
            chunk.FirstLine = chunk.Text.left(lineFeed);
        attempt.DataKept += keep;
        m_totalKept += keep;
        m_report.DataReceived(chunk);
        if (attempt.DataKept >= m_settings.PortDataLimit) {
            m_portLimitReached = true;
            m_report.LogLine(QStringLiteral("DATA limit reached for port ") + QString::number(attempt.Port) +
                             QStringLiteral(": only its first ") + Kilobytes(m_settings.PortDataLimit) +
                             QStringLiteral(" are shown"));
        }
    }
    if (m_totalKept >= m_settings.TotalDataLimit && !m_totalLimitNoted) {
        m_totalLimitNoted = true;
        m_report.LogLine(QStringLiteral("DATA limit reached: only the first ") +
                         Kilobytes(m_settings.TotalDataLimit) +
                         QStringLiteral(" of all ports are shown, the rest is dropped"));
    }
}
