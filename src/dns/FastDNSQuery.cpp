#include "dns/FastDNSQuery.h"

#include "core/Handoff.h"
#include "core/LogCategories.h"
#include "dns/Dnsquery.h"

#include <QEventLoop>
#include <QTimer>

TFastDNSQuery::TFastDNSQuery(QObject *parent) : QThread(parent) {
    setObjectName(QStringLiteral("TFastDNSQuery"));
    connect(this, &QThread::finished, this, [this] {
        if (FreeOnRelease && Released)
            FreeWhenDone();
    });
}

TFastDNSQuery::~TFastDNSQuery() {
    Waiting = false;
    wait();
}

void TFastDNSQuery::Release() {
    Released = true;
    if (FreeOnRelease && isFinished())
        FreeWhenDone();
}

void TFastDNSQuery::FreeWhenDone() {
    if (!m_freeing.exchange(true))
        deleteLater();
}

void TFastDNSQuery::Cancel() {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
}

bool TFastDNSQuery::Cancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool TFastDNSQuery::WaitDone(int ms) {
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !Running.load(); });
}

void TFastDNSQuery::run() {
    {
        QEventLoop loop;
        TDnsQuery query;
        query.OnRequestDone = [this, &loop](TDnsQuery *sender, quint16 error) {
            AnswerHandler(sender, error);
            loop.quit();
        };
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        bool wait = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_cancelled) {
                m_loop = &loop;
                wait = true;
            }
        }
        if (wait) {
            query.SetAddr(LookupServer);
            if (LookupFamily == dns::TFamily::IPv6)
                query.AAAALookup(LookupName);
            else
                query.ALookup(LookupName);
            timeout.start(qMax(0, LookupTimeout));
            // The answer, the time-out or a Cancel ends it.
            if (Waiting)
                loop.exec();
            std::lock_guard lock(m_mutex);
            m_loop = nullptr;
        }
        // An answer that comes later goes nowhere: the query and its socket go now.
    }
    Waiting = false;
    {
        std::lock_guard lock(m_mutex);
        Running = false;
    }
    m_done.notify_all();
    qvx::PokeMainThreadWaiters();
}

void TFastDNSQuery::AnswerHandler(TDnsQuery *sender, quint16 error) {
    LookupResult.clear();
    // Only a first answer that is an address of the family asked counts: an
    // alias first gives nothing, even when address records follow it. A
    // record that could not be read whole is no answer.
    const bool ipv6 = LookupFamily == dns::TFamily::IPv6;
    const quint16 wanted = ipv6 ? dns::TypeAAAA : dns::TypeA;
    if (error == 0 && sender->AnswerCount() > 0 && sender->GetAnswerType(0) == wanted &&
        !sender->AnswerMalformed(0)) {
        const int tag = sender->GetAnswerTag(0);
        if (tag >= 0)
            LookupResult = ipv6 ? sender->GetAddress6(tag) : dns::AddressText(sender->GetAddress(tag));
    } else if (error != 0) {
        qCDebug(lcDns) << "cache lookup of" << LookupName << "failed:" << error;
    }
    Waiting = false;
}
