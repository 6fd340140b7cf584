#pragma once

#include "core/SysHelpers.h"
#include "time/WSocketExt.h"

#include <QByteArray>

#include <functional>

class TWSTimeClient;
// The server's time (UTC) as a date-time.
using TTimeEvent = std::function<void(TWSTimeClient *Sender, TDateTime DateTime)>;
// The Daytime server's text.
using TDayTimeEvent = std::function<void(TWSTimeClient *Sender, const QString &DateTime)>;

// Asks a time server for the time (RFC 868, port 37) or a daytime server for
// its text (RFC 867, port 13), over TCP (the default) or UDP. Set Addr (and
// Proto for UDP), then call GetTime or GetDayTime; the answer arrives as
// OnTime or OnDayTime on the owning thread. Settings survive a close.
//
// Over TCP the server sends its answer and closes: the four bytes of a time
// answer are gathered however they arrive, and OnTime is raised at most once per
// connection (never when fewer than four came before the close). Over UDP each
// datagram counts on its own, and only one sent from the service's own port:
// the datagram socket is not connected, so anything may reach it.
class TWSTimeClient : public TWSocketExt {
public:
    explicit TWSTimeClient(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TWSTimeClient)

    TTimeEvent OnTime;
    TDayTimeEvent OnDayTime;

    // TCP: connects to the time port when the socket is closed (and does
    // nothing while it is not). UDP: opens the socket on the time port when
    // needed and sends an empty datagram.
    void GetTime();
    // The same for the daytime port.
    void GetDayTime();

    // The wall clock (nanoseconds since 1970, UTC) when the current question
    // reached the point from which the server may answer: the connection
    // established (TCP) or the datagram sent (UDP); 0 before any. The server
    // read its clock between then and the arrival of its answer.
    qint64 AskedAtNs() const { return m_askedAtNs; }

protected:
    void TriggerSessionConnected(int error) override;
    void DoReceiveBuffer(const char *buffer, int count, const QString &fromAddr, quint16 fromPort) override;

private:
    void Ask(quint16 port);
    bool IsDatagram() const;
    void TimeReceived(QByteArrayView answer);

    // The time answer of the current TCP connection so far.
    QByteArray m_timeBytes;
    bool m_timeTold = false;
    qint64 m_askedAtNs = 0;
};
