#include "cli/ProbePool.h"

#include "icmp/Ping.h"
#include "icmp/SimplePing.h"

TProbePool::TProbePool(const TIPScanSettings &settings, int most, TDone done)
    : m_settings(settings), m_most(size_t(qMax(1, most))), m_done(std::move(done)) {}

TProbePool::~TProbePool() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void TProbePool::Start(const QString &address) {
    {
        std::lock_guard lock(m_mutex);
        m_addresses.push_back(address);
        // Every address waiting needs an idle thread to take it.
        if (m_addresses.size() > size_t(m_idle) && m_threads.size() < m_most) {
            ++m_idle;
            m_threads.emplace_back([this] { Work(); });
        }
    }
    m_wake.notify_one();
}

void TProbePool::Work() {
    // Made on the probing thread, which is the one that uses it.
    QString failure;
    const std::unique_ptr<TPing> ping = TPing::Create(&failure);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closing || !m_addresses.empty(); });
        if (m_addresses.empty())
            return; // closing
        TIPScanProbe probe;
        probe.Address = m_addresses.front();
        m_addresses.pop_front();
        --m_idle;
        lock.unlock();
        if (ping) {
            TSimplePingRequest request;
            request.PingSize = m_settings.PingSize;
            request.PingTimeOut = m_settings.PingTimeOut;
            request.HostIP = probe.Address;
            const TSimplePingResult result = TSimplePing(*ping).Run(request);
            probe.Replied = result.TargetReplied();
            probe.RoundTripTime = result.RoundTripTime;
            probe.RoundTripUs = result.RoundTripUs;
        } else {
            probe.Failure = failure;
        }
        // Idle again before the scan hears of the end, so the address it then
        // hands out finds this thread.
        lock.lock();
        ++m_idle;
        lock.unlock();
        m_done(probe);
        lock.lock();
    }
}
