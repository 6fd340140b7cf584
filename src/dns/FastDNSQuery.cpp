#include "dns/FastDNSQuery.h"

#include "app/EventSemaphore.h"
#include "dns/Dnsquery.h"

#include <QElapsedTimer>

TFastDNSQuery::TFastDNSQuery(QObject *parent)
    : TToolThread(parent), m_query(new TDnsQuery), m_answered(std::make_shared<TEventSemaphore>(0, 8)) {
    setObjectName(QStringLiteral("TFastDNSQuery"));
    // Freed by Release once the run is over, not at the end of the run.
    FreeOnTerminate = false;
    connect(this, &QThread::finished, this, [this] {
        if (Released)
            FreeWhenDone();
    });
    m_query->OnRequestDone = [this](TDnsQuery *sender, quint16 error) { AnswerHandler(sender, error); };
}

TFastDNSQuery::~TFastDNSQuery() {
    Waiting = false;
    delete m_query; // only left when the thread never ran
}

void TFastDNSQuery::Release() {
    Released = true;
    if (isFinished())
        FreeWhenDone();
}

void TFastDNSQuery::FreeWhenDone() {
    if (m_freeing)
        return;
    m_freeing = true;
    deleteLater();
}

void TFastDNSQuery::Execute() {
    // The query belongs to the UI thread: it is driven there, by hand-off.
    Synchronize([this] {
        m_query->SetAddr(LookupServer);
        m_query->ALookup(LookupName);
    });
    QElapsedTimer clock;
    clock.start();
    while (Waiting && !Terminated()) {
        const qint64 left = LookupTimeout - clock.elapsed();
        if (left <= 0)
            break;
        m_answered->Acquire(int(left));
    }
    // An answer that comes later goes nowhere: the query and its socket go now.
    Synchronize([this] {
        delete m_query;
        m_query = nullptr;
    });
}

void TFastDNSQuery::AnswerHandler(TDnsQuery *sender, quint16 error) {
    LookupResult.clear();
    // Only a first answer that is an address counts: an alias first gives
    // nothing, even when address records follow it.
    if (error == 0 && sender->AnswerCount() > 0 && sender->GetAnswerType(0) == 1) {
        const int tag = sender->GetAnswerTag(0);
        if (tag >= 0)
            LookupResult = dns::AddressText(sender->GetAddress(tag));
    }
    Waiting = false;
    m_answered->Release(1);
}
