#include "time/WSTimeClient.h"

#include "core/LogCategories.h"
#include "time/SystemClock.h"
#include "time/TimeProtocol.h"

TWSTimeClient::TWSTimeClient(QObject *parent) : TWSocketExt(parent) {
    PreserveSettings = true;
}

void TWSTimeClient::GetTime() {
    Ask(wsTimePort);
}

void TWSTimeClient::GetDayTime() {
    Ask(wsDayTimePort);
}

bool TWSTimeClient::IsDatagram() const {
    return Proto().trimmed().compare(QLatin1String("udp"), Qt::CaseInsensitive) == 0;
}

void TWSTimeClient::Ask(quint16 port) {
    if (!IsDatagram()) {
        // A connection still open belongs to an earlier question: its answer
        // is still to come, so a second one is not started beside it.
        if (State() != wsClosed)
            return;
        SetPortNumber(port);
        Connect();
        return;
    }
    // A datagram socket opened for the other service is reopened: the port
    // decides which event an answer raises.
    if (State() != wsClosed && GetPortNumber() != port)
        Close();
    if (State() == wsClosed) {
        SetPortNumber(port);
        Connect();
        if (State() != wsConnected)
            return; // the failure has been reported
    }
    // RFC 868 / 867 over UDP: any datagram, even an empty one, asks.
    m_askedAtNs = qvx::RealtimeNowNs();
    if (SendTo(nullptr, 0, QString(), 0) < 0 && LastError() != 0)
        SocketError(QStringLiteral("SendTo"), LastError());
}

void TWSTimeClient::TriggerSessionConnected(int error) {
    m_timeBytes.clear();
    m_timeTold = false;
    // A TCP server answers as soon as it accepts.
    if (error == 0)
        m_askedAtNs = qvx::RealtimeNowNs();
    TWSocketExt::TriggerSessionConnected(error);
}

void TWSTimeClient::DoReceiveBuffer(const char *buffer, int count, const QString &fromAddr,
                                    quint16 fromPort) {
    TWSocketExt::DoReceiveBuffer(buffer, count, fromAddr, fromPort);
    if (count <= 0)
        return;
    const QByteArrayView data(buffer, count);
    const quint16 port = GetPortNumber();
    if (IsDatagram()) {
        // Only the service itself answers from its port.
        if (port == wsTimePort && fromPort == wsTimePort)
            TimeReceived(data);
        else if (port == wsDayTimePort && fromPort == wsDayTimePort && OnDayTime)
            OnDayTime(this, DayTimeText(data));
        else
            qCDebug(lcTime) << "datagram from" << fromAddr << fromPort << "ignored on port" << port;
        return;
    }
    if (port == wsTimePort) {
        if (m_timeTold)
            return; // bytes after the answer are not part of it
        m_timeBytes += data.first(std::min<qsizetype>(count, 4 - m_timeBytes.size()));
        if (m_timeBytes.size() < 4)
            return;
        m_timeTold = true;
        TimeReceived(m_timeBytes);
    } else if (port == wsDayTimePort && OnDayTime) {
        OnDayTime(this, DayTimeText(data));
    }
}

void TWSTimeClient::TimeReceived(QByteArrayView answer) {
    const std::optional<qint64> seconds = DecodeTimeAnswer(answer);
    if (!seconds) {
        qCDebug(lcTime) << "time answer of" << answer.size() << "bytes ignored";
        return;
    }
    if (OnTime)
        OnTime(this, TimeSecondsToDateTime(*seconds));
}
