#pragma once

#include "icmp/IPScanRange.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class TWSocket;

// One row of the range list as a scan reads it.
struct TIPScanRange {
    // A class range (the prefix and its class), an IPv6 range (its first
    // address and the positions after it), or a link whose hosts are found
    // through ff02::1.
    enum class TKind { Class, IPv6, Link };
    TKind Kind = TKind::Class;
    QString Prefix;                // the fixed octets, each followed by "." ("198.51.100.")
    int FixedOctets = 3;           // 1, 2, 3 for class A, B, C
    qvx::ipscan::TAddress6 First6; // IPv6: the address at position 0
    QString Interface;             // Link: the interface
    qint64 From = 0;
    qint64 To = 0;
    bool Checked = true;
};

// Consecutive IPv4 addresses in host byte order, every one of them probed:
// the command line's CIDR blocks and ranges, which know no classes.
struct TIPScanBlock {
    quint32 First = 0;
    quint32 Last = 0;
};

// Consecutive IPv6 addresses, every one of them probed: a range or a single
// address of the command line (at most qvx::ipscan::MaxRange6 addresses).
struct TIPScanBlock6 {
    qvx::ipscan::TAddress6 First;
    qvx::ipscan::TAddress6 Last;
};

struct TIPScanSettings {
    int PingSize = 56;
    int PingTimeOut = 500;
    // Probes and reverse lookups in flight at once: the number + 1.
    int NBSimulThread = 1;
    int NBSimulConnection = 1;
    // Off: the names are not looked up; the rows keep "Reverse DNS not performed".
    bool ReverseLookups = true;
};

struct TIPScanProbe;

// The columns of a range row that a scan writes.
enum class TIPScanRangeCell { Position, PercentDone };

// Where a scan reports, and how it sends a probe. StartProbe hands the address
// to a probe of its own (a thread); when that probe ends, ProbeDone of the
// scan must be called exactly once, from any thread (the main thread in the
// window, the probing threads on the command line): the scan reports one
// probe end at a time, so the report may be called from that thread too while
// the scan's own thread hands out the next address.
class TIPScanReport {
public:
    virtual ~TIPScanReport() = default;

    virtual void SetStatus(const QString &text) = 0;
    virtual void SetSweepGauge(int percent) = 0;
    virtual void SetLookupGauge(int percent) = 0;
    virtual void SetRangeCell(int row, TIPScanRangeCell cell, const QString &text) = 0;
    // A new result row (after the rows already listed), scrolled into view.
    virtual void AddResult(const QString &address, const QString &msecs, const QString &name) = 0;
    virtual void SetResultName(int row, const QString &text) = 0;
    virtual void StartProbe(const QString &address) = 0;
    // Just before AddResult: the reply as numbers, for a reader that keeps
    // its own account (the command line); the tab has all it shows already.
    virtual void Replied(const TIPScanProbe &) {}
};

// What a probe brought back.
struct TIPScanProbe {
    QString Address;
    bool Replied = false;
    quint32 RoundTripTime = 0; // ms
    qint64 RoundTripUs = 0;    // the same to the microsecond
    // Set when the probe could not be made at all (no echo service, no
    // rights): the sweep ends, and this is its status text.
    QString Failure;
};

// The IP scan: a sweep of the checked ranges with up to NBSimulThread + 1
// probes at once, then the hosts of each checked link (one result row a
// host: its link-local address, then the global ones it answered from), then
// reverse lookups of every result row with up to NBSimulConnection + 1 at
// once (a link host's by its first global address when it has one). The sweep's wait sleeps until a probe's
// end wakes it. Lookups run on the calling thread, whose events are served while it waits. Stop hands out no
// further address and starts no further lookup; probes in flight are awaited (each is bounded by its
// time-out) and no longer reported, lookups in flight are cancelled. Nothing of the scan is touched after Run
// returns.
class TIPScan final {
public:
    explicit TIPScan(TIPScanReport &report);
    ~TIPScan();
    Q_DISABLE_COPY_MOVE(TIPScan)

    // `results`: the addresses already listed (results add up across scans);
    // their names are looked up again too.
    void Run(const TIPScanSettings &settings, const std::vector<TIPScanRange> &ranges,
             const QStringList &results, const std::function<bool()> &stop);
    // The same over blocks of addresses, the IPv4 ones first; no range cell
    // is reported.
    void Run(const TIPScanSettings &settings, const std::vector<TIPScanBlock> &blocks,
             const std::function<bool()> &stop);
    void Run(const TIPScanSettings &settings, const std::vector<TIPScanBlock> &blocks,
             const std::vector<TIPScanBlock6> &blocks6, const std::function<bool()> &stop);
    void ProbeDone(const TIPScanProbe &probe);

    // The most probes that were in flight at once during the last Run.
    int MostProbesInFlight() const { return m_mostInFlight.load(); }

private:
    bool Stopped() const { return m_stop && m_stop(); }
    void Begin(const TIPScanSettings &settings, const QStringList &results,
               const std::function<bool()> &stop);
    void SweepAndLookUp();
    QString NextBlockAddress();
    QString NextBlock6Address();
    QString NextAddress();
    void Sweep();
    void DiscoverLinks();
    void Lookups();
    void LookupDone(TWSocket *socket, int error);

    TIPScanReport &m_report;
    TIPScanSettings m_settings;
    std::vector<TIPScanRange> m_ranges;
    std::vector<qint64> m_positions;
    // The checked link rows.
    std::vector<size_t> m_links;
    std::vector<TIPScanBlock> m_blocks;
    // The next address of the block m_current, as a number (past its last: done).
    qint64 m_blockNext = 0;
    // The IPv6 blocks, swept after the IPv4 ones: the block and the offset
    // in it of the next address.
    std::vector<TIPScanBlock6> m_blocks6;
    size_t m_current6 = 0;
    quint64 m_offset6 = 0;
    std::function<bool()> m_stop;
    size_t m_current = 0;
    qint64 m_total = 0;
    qint64 m_handedOut = 0;

    // Written by probe ends, read by the sweep's waits.
    std::mutex m_mutex;
    std::condition_variable m_probeEnded;
    int m_inFlight = 0;
    std::atomic<int> m_mostInFlight{0};
    QString m_failure;
    // Probe ends are reported one at a time.
    std::mutex m_handlerMutex;
    qint64 m_completedProbes = 0;
    QStringList m_results;

    // Lookup phase (calling thread only).
    std::map<int, std::unique_ptr<TWSocket>> m_lookups;
    std::set<int> m_awaiting;
    int m_pendingLookups = 0;
    int m_completedLookups = 0;
};
