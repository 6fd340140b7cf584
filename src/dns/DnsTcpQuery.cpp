#include "dns/DnsTcpQuery.h"

#include "core/LogCategories.h"
#include "net/Wsocket.h"

#include <QDeadlineTimer>

namespace {

// The waits are sliced so that a stop is seen within this.
constexpr int WaitSliceMs = 50;

quint16 LengthPrefix(const QByteArray &bytes) {
    return quint16((quint8(bytes[0]) << 8) | quint8(bytes[1]));
}

} // namespace

TDnsTcpAnswer AskOverTcp(const QString &server, quint16 port, quint16 id, const QString &name, quint16 qtype,
                         int timeoutMs, const std::function<bool()> &stop) {
    TDnsTcpAnswer result;
    QByteArray request;
    if (!dns::BuildRequest(id, name, qtype, request)) {
        result.Error = dns::NameRefusal(name);
        return result;
    }
    // Two octets of length before the message.
    request.prepend(char(request.size() & 0xff)).prepend(char(request.size() >> 8));
    QByteArray received;
    bool done = false;
    TWSocket socket;
    socket.SetMultiThreaded(true);
    socket.OnSessionConnected = [&](TWSocket *sender, int error) {
        if (error != 0) {
            result.Error = QStringLiteral("cannot connect over TCP: ") + WSocketErrorDesc(error);
            done = true;
            return;
        }
        sender->Send(request.constData(), int(request.size()));
    };
    socket.OnDataAvailable = [&](TWSocket *sender, int) {
        received += sender->ReceiveStr();
        if (received.size() >= 2 && received.size() >= 2 + LengthPrefix(received))
            done = true;
    };
    socket.OnSessionClosed = [&](TWSocket *, int) { done = true; };
    try {
        socket.SetAddr(server);
        socket.SetPort(QString::number(port));
        socket.Connect();
    } catch (const ESocketException &e) {
        qCWarning(lcDns) << "DNS over TCP to" << server << "refused:" << e.Message();
        result.Error = QStringLiteral("cannot connect over TCP: ") + e.Message();
        return result;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired() && !(stop && stop()))
        socket.MessageWait(int(qMin<qint64>(WaitSliceMs, qMax<qint64>(1, deadline.remainingTime()))));
    socket.OnSessionConnected = nullptr;
    socket.OnDataAvailable = nullptr;
    socket.OnSessionClosed = nullptr;
    if (socket.State() != wsClosed)
        socket.Abort();
    if (!result.Error.isEmpty())
        return result;
    if (received.size() < 2 || received.size() < 2 + LengthPrefix(received)) {
        result.Error = done ? QStringLiteral("the TCP answer ended early")
                            : QStringLiteral("no TCP answer within ") + QString::number(timeoutMs) +
                                  QStringLiteral(" ms");
        return result;
    }
    const QByteArrayView message = QByteArrayView(received).sliced(2, LengthPrefix(received));
    if (!dns::DecodeResponse(message, result.Response, message.size()) || result.Response.ID != id) {
        result.Error = QStringLiteral("the TCP answer is not one to the question asked");
        return result;
    }
    result.Answered = true;
    return result;
}
