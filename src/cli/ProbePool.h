#pragma once

#include "icmp/IPScan.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The IP scan's probes on the command line: threads that each own one ping
// component and send one echo per address handed to them, then report its end.
// A thread is added when an address comes and no idle one is left for it, up to `most`;
// the scan keeps no more addresses in flight than that, so none waits long.
class TProbePool final {
public:
    using TDone = std::function<void(const TIPScanProbe &)>;

    TProbePool(const TIPScanSettings &settings, int most, TDone done);
    // Waits for the threads, each ending after its probe in flight.
    ~TProbePool();
    Q_DISABLE_COPY_MOVE(TProbePool)

    void Start(const QString &address);

private:
    void Work();

    TIPScanSettings m_settings;
    size_t m_most;
    TDone m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_addresses;
    int m_idle = 0;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};
