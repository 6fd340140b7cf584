#pragma once

#include "app/ToolThread.h"

#include <QString>

#include <atomic>
#include <memory>

class TDnsQuery;
class TEventSemaphore;

// The short-lived lookup thread of the DNS cache: asks LookupServer for the
// address of LookupName with one A question and waits for the answer at most
// LookupTimeout milliseconds. Its TDnsQuery is created with it on the
// requesting (UI) thread, whose event dispatching delivers the answer.
//
// Hand-over: the requester waits while Running, reads LookupResult, then calls
// Release; the thread object is freed only after both its run has ended and
// Release was called, so the result cannot vanish under the reader.
class TFastDNSQuery final : public TToolThread {
    Q_OBJECT

public:
    explicit TFastDNSQuery(QObject *parent = nullptr);
    ~TFastDNSQuery() override;

    QString LookupServer;
    QString LookupName;
    int LookupTimeout = 2000;
    // Written on the UI thread by the answer handler; read there after Running
    // fell.
    QString LookupResult;
    std::atomic<bool> Waiting{true};
    bool Released = false;

    // UI thread: the requester has read LookupResult.
    void Release();

protected:
    void Execute() override;

private:
    void AnswerHandler(TDnsQuery *sender, quint16 error);
    void FreeWhenDone();

    TDnsQuery *m_query = nullptr;
    std::shared_ptr<TEventSemaphore> m_answered;
    bool m_freeing = false;
};
