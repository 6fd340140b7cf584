#include "net/SocketReactor.h"

#include "core/LogCategories.h"
#include "net/WsocketPrivate.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <unistd.h>

namespace {
thread_local TSocketReactor *t_reactor = nullptr;
}

TSocketReactor *TSocketReactor::Acquire() {
    if (!t_reactor)
        t_reactor = new TSocketReactor;
    ++t_reactor->m_refs;
    return t_reactor;
}

void TSocketReactor::Release() {
    if (--m_refs > 0)
        return;
    if (t_reactor == this)
        t_reactor = nullptr;
    if (m_dispatchDepth > 0)
        m_orphaned = true; // deleted when the dispatch that runs now returns
    else
        delete this;
}

TSocketReactor::TSocketReactor() {
    setObjectName(QStringLiteral("TSocketReactor"));
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0) {
        qCWarning(lcNet) << "The socket reactor has no poll set:" << strerror(errno);
        return;
    }
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Dispatch(); });
}

TSocketReactor::~TSocketReactor() {
    delete m_notifier;
    if (m_epoll >= 0)
        ::close(m_epoll);
}

quint64 TSocketReactor::Add(int fd, TWSocket *socket, quint32 mask, int *err) {
    if (m_epoll < 0) {
        *err = EMFILE;
        return 0;
    }
    const quint64 id = m_nextId++;
    epoll_event ev{};
    ev.events = mask;
    ev.data.u64 = id;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) < 0) {
        *err = errno;
        return 0;
    }
    m_sockets.emplace(id, socket);
    return id;
}

bool TSocketReactor::Modify(int fd, quint64 id, quint32 mask, int *err) {
    epoll_event ev{};
    ev.events = mask;
    ev.data.u64 = id;
    if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev) < 0) {
        *err = errno;
        return false;
    }
    return true;
}

void TSocketReactor::Remove(int fd, quint64 id) {
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    m_sockets.erase(id);
}

void TSocketReactor::Forget(quint64 id) {
    m_sockets.erase(id);
}

void TSocketReactor::Dispatch() {
    epoll_event events[256];
    const int n = epoll_wait(m_epoll, events, 256, 0);
    ++m_dispatchDepth;
    for (int i = 0; i < n; ++i) {
        // A handler may have closed or destroyed any socket of this batch:
        // only sockets still registered under that id are served.
        const auto it = m_sockets.find(events[i].data.u64);
        if (it == m_sockets.end())
            continue;
        try {
            it->second->d->HandleReadiness(events[i].events);
        } catch (const std::exception &error) {
            // Like an exception that reaches a message loop: dropped.
            qCWarning(lcNet) << "Exception in a socket event handler dropped:" << error.what();
        }
    }
    LeaveDispatch();
}

void TSocketReactor::DeferConnectOutcome(TWSocket *socket, quint64 generation, int code) {
    if (m_deferred.empty())
        QCoreApplication::postEvent(this, new QEvent(WSocketEvents::ConnectDone()));
    m_deferred.push_back({socket, socket->d->Alive, generation, code});
}

bool TSocketReactor::event(QEvent *e) {
    if (e->type() != WSocketEvents::ConnectDone())
        return QObject::event(e);
    DeliverDeferred();
    return true;
}

void TSocketReactor::DeliverDeferred() {
    // Outcomes deferred by the handlers below form the next batch.
    std::vector<TDeferred> batch;
    batch.swap(m_deferred);
    ++m_dispatchDepth;
    for (const TDeferred &item : batch) {
        // A socket destroyed since is skipped; one closed or connected again
        // since ignores the notice by its generation.
        if (!*item.Alive)
            continue;
        try {
            item.Socket->d->Notice(WSocketEvents::ConnectDone(), item.Generation, item.Code);
        } catch (const std::exception &error) {
            qCWarning(lcNet) << "Exception in a socket event handler dropped:" << error.what();
        }
    }
    LeaveDispatch();
}

void TSocketReactor::LeaveDispatch() {
    --m_dispatchDepth;
    if (m_orphaned && m_dispatchDepth == 0)
        delete this;
}
