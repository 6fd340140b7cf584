// The three entry points of the echo service. Each sets errno as its last act,
// so that the caller reads this call's status right after it: for
// IcmpSendEcho the status of the request (0 after a reply), for the others the
// system's reason of a failure.

#include "Icmp6EchoSocket.h"
#include "IcmpApi.h"
#include "IcmpEchoSocket.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

using qvx::icmp::TEchoSocketCore;
using qvx::icmp::TIcmp6EchoSocket;
using qvx::icmp::TIcmpEchoSocket;

namespace {

// The handles given out and not yet closed, of both families: a stale or
// foreign handle is refused instead of being followed.
std::mutex g_handlesLock;
std::unordered_set<TEchoSocketCore *> g_handles;

// The open socket of `family` behind a handle, or null.
template <class TSocket> TSocket *OpenSocket(QvxIcmpHandle handle, int family) {
    auto *socket = static_cast<TEchoSocketCore *>(handle);
    std::lock_guard<std::mutex> hold(g_handlesLock);
    if (handle == QVX_ICMP_INVALID_HANDLE || g_handles.count(socket) == 0 || socket->Family() != family)
        return nullptr;
    return static_cast<TSocket *>(socket);
}

template <class TSocket> QvxIcmpHandle CreateHandle() {
    int error = 0;
    TSocket *socket = nullptr;
    try {
        socket = TSocket::Open(error);
        if (socket) {
            std::lock_guard<std::mutex> hold(g_handlesLock);
            g_handles.insert(socket);
        }
    } catch (const std::bad_alloc &) {
        delete socket;
        errno = ENOMEM;
        return QVX_ICMP_INVALID_HANDLE;
    }
    if (!socket) {
        errno = error;
        return QVX_ICMP_INVALID_HANDLE;
    }
    errno = 0;
    return socket;
}

// One send on the open socket of `family` behind `handle`: the record is
// written at the start of the reply buffer whatever happens, and errno is
// left at its status. A handle of another family (or -1: a request the
// caller made unusable) is a bad request.
template <class TSocket, class TRecord, class TSend>
uint32_t Serve(QvxIcmpHandle handle, int family, void *replyBuffer, uint32_t replySize, const TSend &send) {
    TRecord record{};
    uint32_t replies = 0;
    if (!replyBuffer || replySize < sizeof record) {
        errno = QVX_ICMP_BUF_TOO_SMALL; // not even the record fits
        return 0;
    }
    auto *socket = OpenSocket<TSocket>(handle, family);
    if (!socket) {
        record.Status = QVX_ICMP_BAD_REQUEST;
    } else {
        try {
            replies = send(*socket, record);
        } catch (const std::bad_alloc &) {
            record = TRecord{};
            record.Status = QVX_ICMP_GENERAL_FAILURE;
            replies = 0;
        }
    }
    std::memcpy(replyBuffer, &record, sizeof record);
    errno = int(record.Status);
    return replies;
}

} // namespace

extern "C" QvxIcmpHandle IcmpCreateFile(void) {
    return CreateHandle<TIcmpEchoSocket>();
}

extern "C" QvxIcmpHandle QvxIcmp6CreateFile(void) {
    return CreateHandle<TIcmp6EchoSocket>();
}

extern "C" int IcmpCloseHandle(QvxIcmpHandle handle) {
    auto *socket = static_cast<TEchoSocketCore *>(handle);
    {
        std::lock_guard<std::mutex> hold(g_handlesLock);
        if (handle == QVX_ICMP_INVALID_HANDLE || g_handles.erase(socket) == 0) {
            errno = EBADF;
            return 0;
        }
    }
    delete socket;
    errno = 0;
    return 1;
}

extern "C" uint32_t IcmpSendEcho(QvxIcmpHandle handle, uint32_t destination, const void *requestData,
                                 uint16_t requestSize, const QvxIcmpOptions *requestOptions,
                                 void *replyBuffer, uint32_t replySize, uint32_t timeoutMs) {
    return Serve<TIcmpEchoSocket, QvxIcmpEchoReply>(
        handle, AF_INET, replyBuffer, replySize, [&](TIcmpEchoSocket &socket, QvxIcmpEchoReply &record) {
            return socket.SendEcho(destination, requestData, requestSize, requestOptions,
                                   static_cast<uint8_t *>(replyBuffer), replySize, timeoutMs, record);
        });
}

extern "C" uint32_t QvxIcmp6SendEcho(QvxIcmpHandle handle, const struct sockaddr_in6 *source,
                                     const struct sockaddr_in6 *destination, const void *requestData,
                                     uint16_t requestSize, const QvxIcmpOptions *requestOptions,
                                     void *replyBuffer, uint32_t replySize, uint32_t timeoutMs) {
    return Serve<TIcmp6EchoSocket, QvxIcmp6EchoReply>(
        handle, destination ? AF_INET6 : -1, replyBuffer, replySize,
        [&](TIcmp6EchoSocket &socket, QvxIcmp6EchoReply &record) {
            return socket.SendEcho(source, *destination, requestData, requestSize, requestOptions,
                                   static_cast<uint8_t *>(replyBuffer), replySize, timeoutMs, record);
        });
}

extern "C" uint32_t QvxIcmp6SendEchoAll(QvxIcmpHandle handle, const struct sockaddr_in6 *source,
                                        const struct sockaddr_in6 *destination, const void *requestData,
                                        uint16_t requestSize, const QvxIcmpOptions *requestOptions,
                                        QvxIcmp6EchoReply *replies, uint32_t capacity, uint32_t timeoutMs) {
    auto *socket = OpenSocket<TIcmp6EchoSocket>(handle, AF_INET6);
    if (!socket || !destination || (capacity && !replies)) {
        errno = QVX_ICMP_BAD_REQUEST;
        return 0;
    }
    uint32_t status = QVX_ICMP_GENERAL_FAILURE;
    uint32_t count = 0;
    try {
        count = socket->SendEchoAll(source, *destination, requestData, requestSize, requestOptions, replies,
                                    capacity, timeoutMs, status);
    } catch (const std::bad_alloc &) {
        status = QVX_ICMP_GENERAL_FAILURE;
    }
    errno = int(status);
    return count;
}
