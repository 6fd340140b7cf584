// The three entry points of the echo service. Each sets errno as its last act,
// so that the caller reads this call's status right after it: for
// IcmpSendEcho the status of the request (0 after a reply), for the others the
// system's reason of a failure.

#include "IcmpApi.h"
#include "IcmpEchoSocket.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

using qvx::icmp::TIcmpEchoSocket;

namespace {

// The handles given out and not yet closed: a stale or foreign handle is
// refused instead of being followed.
std::mutex g_handlesLock;
std::unordered_set<TIcmpEchoSocket *> g_handles;

bool IsOpen(TIcmpEchoSocket *socket) {
    std::lock_guard<std::mutex> hold(g_handlesLock);
    return g_handles.count(socket) != 0;
}

} // namespace

extern "C" QvxIcmpHandle IcmpCreateFile(void) {
    int error = 0;
    TIcmpEchoSocket *socket = nullptr;
    try {
        socket = TIcmpEchoSocket::Open(error);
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

extern "C" int IcmpCloseHandle(QvxIcmpHandle handle) {
    auto *socket = static_cast<TIcmpEchoSocket *>(handle);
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
    QvxIcmpEchoReply record{};
    uint32_t replies = 0;
    auto *socket = static_cast<TIcmpEchoSocket *>(handle);
    if (!replyBuffer || replySize < sizeof record) {
        errno = QVX_ICMP_BUF_TOO_SMALL; // not even the record fits
        return 0;
    }
    if (handle == QVX_ICMP_INVALID_HANDLE || !IsOpen(socket)) {
        record.Status = QVX_ICMP_BAD_REQUEST;
    } else {
        try {
            replies = socket->SendEcho(destination, requestData, requestSize, requestOptions,
                                       static_cast<uint8_t *>(replyBuffer), replySize, timeoutMs, record);
        } catch (const std::bad_alloc &) {
            record = QvxIcmpEchoReply{};
            record.Status = QVX_ICMP_GENERAL_FAILURE;
            replies = 0;
        }
    }
    std::memcpy(replyBuffer, &record, sizeof record);
    errno = int(record.Status);
    return replies;
}
