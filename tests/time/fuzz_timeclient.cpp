// Fuzz target of the time client's reading of answers, fed as its socket
// would feed it: over TCP a stream cut into chunks, over UDP one datagram per
// chunk, from the service's port or another. The first byte picks the
// service (time or daytime), the transport and the sender's port; the second
// the chunk size. Invariants: over TCP the time comes once, from the first
// four bytes however they were cut, and never from fewer; over UDP each
// datagram of four bytes or more from the time port gives the time of its
// first four, and nothing comes from another port; a daytime answer is its
// bytes up to the first zero byte.
#include "time/TimeProtocol.h"
#include "time/WSTimeClient.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
}

// The client with its socket's side played by the target.
class TFedTimeClient final : public TWSTimeClient {
public:
    void Connected() { TriggerSessionConnected(0); }
    void Receive(QByteArrayView bytes, quint16 fromPort) {
        DoReceiveBuffer(bytes.data(), int(bytes.size()), QStringLiteral("192.0.2.1"), fromPort);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const bool daytime = data[0] & 1;
    const bool datagram = data[0] & 2;
    const quint16 service = daytime ? wsDayTimePort : wsTimePort;
    const quint16 fromPort = (data[0] & 4) ? quint16(3737) : service;
    const qsizetype chunk = 1 + data[1] % 16;
    const QByteArrayView answer(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    TFedTimeClient client;
    client.SetProto(datagram ? QStringLiteral("udp") : QStringLiteral("tcp"));
    client.SetPortNumber(service);
    QList<TDateTime> times;
    QStringList texts;
    client.OnTime = [&](TWSTimeClient *, TDateTime time) { times << time; };
    client.OnDayTime = [&](TWSTimeClient *, const QString &text) { texts << text; };
    client.Connected();

    QList<TDateTime> expectedTimes;
    QStringList expectedTexts;
    for (qsizetype at = 0; at < answer.size(); at += chunk) {
        const QByteArrayView piece = answer.sliced(at, qMin(chunk, answer.size() - at));
        client.Receive(piece, fromPort);
        if (!datagram || fromPort != service)
            continue;
        if (daytime)
            expectedTexts << DayTimeText(piece);
        else if (piece.size() >= 4)
            expectedTimes << TimeSecondsToDateTime(*DecodeTimeAnswer(piece));
    }
    if (!datagram) {
        if (!daytime && answer.size() >= 4)
            expectedTimes << TimeSecondsToDateTime(*DecodeTimeAnswer(answer));
        if (daytime)
            for (qsizetype at = 0; at < answer.size(); at += chunk)
                expectedTexts << DayTimeText(answer.sliced(at, qMin(chunk, answer.size() - at)));
    }
    if (times != expectedTimes)
        Fail("the time told otherwise than from the first four bytes");
    if (texts != expectedTexts)
        Fail("a daytime text otherwise than its bytes up to a zero");
    return 0;
}
