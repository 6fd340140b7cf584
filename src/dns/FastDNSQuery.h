#pragma once

#include "dns/DnsCodec.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QEventLoop;
class TDnsQuery;

// The short-lived lookup thread of the DNS cache: asks LookupServer for the
// address of LookupName with one A question (an AAAA question for
// LookupFamily IPv6) and waits for the answer at most LookupTimeout
// milliseconds. Its TDnsQuery is created and driven on the
// lookup thread itself, so the requester may wait on any thread and the
// lookup never needs the main thread.
//
// Hand-over: the requester waits while Running, reads LookupResult, then calls
// Release. With FreeOnRelease (the default) the object frees itself once both
// its run has ended and Release was called, so the result cannot vanish under
// the reader; otherwise the requester deletes it after Release.
class TFastDNSQuery final : public QThread {
    Q_OBJECT

public:
    explicit TFastDNSQuery(QObject *parent = nullptr);
    ~TFastDNSQuery() override;

    QString LookupServer;
    QString LookupName;
    int LookupTimeout = 2000;
    dns::TFamily LookupFamily = dns::TFamily::IPv4;
    // Written by the answer handler on the lookup thread; read once Running fell.
    QString LookupResult;
    std::atomic<bool> Waiting{true};
    std::atomic<bool> Running{true};
    std::atomic<bool> Released{false};
    bool FreeOnRelease = true;

    void Resume() { start(); }
    // Any thread: the requester has read LookupResult.
    void Release();
    // Any thread: ends the wait for the answer at once; the result stays empty.
    void Cancel();
    bool Cancelled() const;
    // Any thread: waits at most `ms` for the run to end; true when it has.
    bool WaitDone(int ms);

protected:
    void run() override;

private:
    void AnswerHandler(TDnsQuery *sender, quint16 error);
    void FreeWhenDone();

    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    QEventLoop *m_loop = nullptr;
    bool m_cancelled = false;
    std::atomic<bool> m_freeing{false};
};
