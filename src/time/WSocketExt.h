#pragma once

#include "net/Wsocket.h"

#include <functional>

class TWSocketExt;
// Every buffer received, with its sender (its address as the socket writes one,
// port in host order).
using TReceiveBufferEvent = std::function<void(TWSocketExt *Sender, const char *Buf, int Count,
                                               const QString &FromAddr, quint16 FromPort)>;

// The socket with what a datagram client needs on top: sending to a named host,
// each received buffer handed over with its sender, and settings that can
// survive a close.
class TWSocketExt : public TWSocket {
public:
    explicit TWSocketExt(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TWSocketExt)

    // When set, a close keeps Proto, Addr and Port instead of resetting them,
    // so the same server can be asked again without setting them anew.
    bool PreserveSettings = false;

    TReceiveBufferEvent OnReceiveBuffer;

    // The remote port as a number (0 when Port holds no number).
    void SetPortNumber(quint16 port);
    quint16 GetPortNumber() const;

    using TWSocket::SendTo;
    // One datagram to host:port; an empty host means Addr and PortNumber. The
    // host may be an address or a name (resolved here, blocking, as
    // Connect resolves one; a name that does not resolve is reported like a
    // refusal of Connect). The bytes sent, or -1.
    int SendTo(const void *buffer, int length, const QString &host, quint16 port);

protected:
    void AssignDefaultValue() override;
    bool TriggerDataAvailable(int error) override;
    // One received buffer: raises OnReceiveBuffer.
    virtual void DoReceiveBuffer(const char *buffer, int count, const QString &fromAddr, quint16 fromPort);

private:
    // After the socket's own handling of arrived data: reads what is still
    // waiting (one datagram, or the stream's bytes) with its sender.
    void BuildReceiveBuffer();
};
