#pragma once

#include "net/Wsocket.h"
#include "portscan/PortScanReport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <vector>

// What a scan is asked to do.
struct TPortScanSettings {
    // Host name or address; a name is resolved once, before the first port, to
    // all its addresses: a port is open when it accepts on any of them.
    QString Host;
    // The family a name is resolved to (the command line's -4 / -6); an
    // address is taken as it is.
    TAddressFamily Family = TAddressFamily::Any;
    qint32 StartPort = 1;
    qint32 StopPort = 0;
    // When not empty, the ports to try, in this order, instead of StartPort to
    // StopPort (the command line's lists: 22,80,1000-2000).
    std::vector<qint32> Ports;
    // Attempts outstanding at once (at least 1; lowered to what the open file
    // limit allows).
    int MaxPending = 1;
    // Read what open ports send, and close the character generator (port 19) at once.
    bool ViewData = true;
    bool ChargenProtect = true;
    // How long an attempt may wait for any answer before it is given up as
    // silent, in milliseconds; 0 leaves it to the system's connect time-out.
    int AttemptTimeoutMs = 2000;
    // What is kept of the data per port and in all; past it data is read and dropped.
    qsizetype PortDataLimit = 64 * 1024;
    qsizetype TotalDataLimit = 1024 * 1024;
    // After the last answer, how long a connection opened just before it may
    // still be read (from its connection, in milliseconds): a server that
    // greets at once gets the time to do so. An open port that has sent
    // something and then stayed quiet for LateDataQuietMs is done sooner, and
    // so is one that closes; a Stop ends the wait at once. Only with ViewData.
    int LateDataGraceMs = 500;
    int LateDataQuietMs = 150;
};

// The TCP connect scan: tries every port of the range in increasing order with
// at most MaxPending attempts outstanding, tells which accept, and reads what
// open ports send. It owns every socket of the scan and runs on the calling
// thread, dispatching that thread's events while it waits; `stopRequested`
// is asked between steps, and whoever sets what it reads wakes the thread's
// event dispatcher. Links QtCore and the socket layer only.
class TPortScanEngine final {
public:
    TPortScanEngine(TPortScanSettings settings, TPortScanReport &report, std::function<bool()> stopRequested);
    ~TPortScanEngine();
    Q_DISABLE_COPY_MOVE(TPortScanEngine)

    void Run();

    // A connection of the scan has closed (an answered attempt, open or not).
    bool Succeeded() const { return m_succeeded; }
    // Attempts allowed at once after the open file limit was taken into account.
    int EffectiveMaxPending() const { return m_maxPending; }
    // How the answered attempts ended: accepted, refused (or reaching only
    // the scan itself), or no answer at all (our time-out, the system's, an
    // unreachable host).
    qint64 OpenCount() const { return m_openCount; }
    qint64 RefusedCount() const { return m_refusedCount; }
    qint64 SilentCount() const { return m_silentCount; }

    // Descriptors left free for the rest of the program when the scan caps itself.
    static constexpr int DescriptorReserve = 32;

private:
    struct Attempt;
    using AttemptList = std::list<Attempt>;
    enum class StartResult { Started, NoDescriptor, Failed };

    bool Stopped() const;
    void WaitWhile(const std::function<bool()> &condition);
    void WaitForLateData();
    qint64 LateDataDue(const Attempt &attempt) const;
    bool ResolveHost();
    void CapToDescriptorLimit();
    Attempt &NewAttempt(qint32 port);
    StartResult StartAttempt(qint32 port);
    bool WaitForDescriptor();
    void MarkReclaimable(Attempt &attempt);
    void ReclaimOne();
    bool ReachesOnlyItself(Attempt &attempt);
    void SessionConnected(Attempt &attempt, int error);
    void Answer(Attempt &attempt, bool open, bool silent);
    void ArmTimeout();
    void ExpireAttempts();
    void SessionClosed(Attempt &attempt);
    void DataAvailable(Attempt &attempt);
    void KeepData(Attempt &attempt, const char *data, qsizetype size);
    int GaugeValue() const;
    QString EndText() const;

    TPortScanSettings m_settings;
    TPortScanReport &m_report;
    std::function<bool()> m_stopRequested;

    // The host's addresses, each port tried on them in this order; and how
    // long an attempt may take in all, the attempt time-out for each.
    QStringList m_addresses;
    qint64 m_attemptSpanMs = 0;
    int m_maxPending = 1;
    int m_pending = 0;
    // Answers so far, of m_total ports.
    qint64 m_answerCounter = 0;
    qint64 m_total = 0;
    bool m_succeeded = false;
    AttemptList m_attempts;
    // Reclaimed attempts with their closed sockets, taken again by the next
    // attempts: a port then costs no socket object of its own.
    AttemptList m_spare;
    // Attempts whose socket may go, oldest first: reclaiming one costs no search.
    std::deque<AttemptList::iterator> m_reclaimable;
    // Unanswered attempts in the order they started, which is the order of
    // their deadlines: the first is the next to time out. Its spare nodes are
    // used again in the same way.
    std::list<AttemptList::iterator> m_unanswered;
    std::list<AttemptList::iterator> m_unansweredSpare;
    QElapsedTimer m_clock;
    QTimer m_timeoutTimer;
    qint64 m_openCount = 0;
    qint64 m_refusedCount = 0;
    qint64 m_silentCount = 0;
    QByteArray m_readBuffer;
    qsizetype m_totalKept = 0;
    bool m_portLimitReached = false;
    bool m_totalLimitNoted = false;
    QString m_capNote;
    // Set while Connect runs: a failure reported then is the attempt's own.
    bool m_inConnect = false;
    int m_connectError = 0;
    QString m_connectFailure;
    QString m_failure;
};
