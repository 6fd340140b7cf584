#include "UdpResponder.h"
#include "dns/Dnsquery.h"
#include "net/Wsocket.h"

#include <QtTest>

#include <thread>

// TDnsQuery on the wire, against a scripted server on loopback: what it sends,
// which datagrams raise OnRequestDone and which do not, and how a request is
// abandoned or refused.
class TstDnsQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestsOnTheWire();
    void ignoredDatagramsRaiseNothing();
    void newRequestAbandonsTheOpenOne();
    void refusedNameSendsNothing();
    void missingServerIsReported();
    void refusedServerPortIsReportedAtOnce();
    void accessorsOutOfRange();
    void lookupFromAnotherThread();
};

namespace {

// Counts OnRequestDone and keeps the last error.
struct DoneProbe {
    int calls = 0;
    int error = -1;
    void Attach(TDnsQuery &q) {
        q.OnRequestDone = [this](TDnsQuery *, quint16 e) {
            ++calls;
            error = e;
        };
    }
};

// host.qvx.test A 198.51.100.7, TTL 300; owner is the question name at offset 12.
const QByteArray kHostA = QByteArray::fromHex("c00c 0001 0001 0000012c 0004 c6336407");

} // namespace

void TstDnsQuery::requestsOnTheWire() {
    UdpResponder server;
    QVERIFY(server.IsOpen());
    TDnsQuery q;
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(server.Port());

    // clang-format off
    QCOMPARE(q.ALookup(QStringLiteral("host.qvx.test")), quint16(1));
    QCOMPARE(server.Receive().toHex(' '), QByteArray::fromHex(
        "0001 0100 0001 0000 0000 0000 04686f7374 03717678 0474657374 00 0001 0001").toHex(' '));
    QCOMPARE(q.MXLookup(QStringLiteral("mail.qvx.test.")), quint16(2));
    QCOMPARE(server.Receive().toHex(' '), QByteArray::fromHex(
        "0002 0100 0001 0000 0000 0000 046d61696c 03717678 0474657374 00 000f 0001").toHex(' '));
    // PTR: the address reversed, under in-addr.arpa, QTYPE 12.
    QCOMPARE(q.PTRLookup(QStringLiteral("198.51.100.7")), quint16(3));
    QCOMPARE(server.Receive().toHex(' '), QByteArray::fromHex(
        "0003 0100 0001 0000 0000 0000 0137 03313030 023531 03313938 07696e2d61646472 0461727061 00 000c 0001")
        .toHex(' '));
    // clang-format on
    QCOMPARE(q.ResponseLen(), -1);
}

void TstDnsQuery::ignoredDatagramsRaiseNothing() {
    UdpResponder server;
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(server.Port());
    q.ALookup(QStringLiteral("host.qvx.test"));
    const QByteArray request = server.Receive();
    QVERIFY(!request.isEmpty());

    // Sent in this order on one path, so they arrive in it: the first two must
    // not count, the answer must.
    const QByteArray answer = UdpResponder::Answer(request, "8580", 1, kHostA);
    server.Reply(answer.left(11));
    server.Reply(request); // QR clear: a query
    server.Reply(answer);
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(done.error, 0);
    QCOMPARE(q.ID(), quint16(1));
    QVERIFY(q.Authoritative());
    QCOMPARE(q.ResponseLen(), int(answer.size()));
    QCOMPARE(q.GetResponseBuf(), answer);
    QCOMPARE(q.QuestionName(), QStringLiteral("host.qvx.test"));
    QCOMPARE(q.AnswerCount(), 1);
    QCOMPARE(q.GetAnswerTTL(0), 300);
    QCOMPARE(q.GetAnswerTag(0), 0);
    QCOMPARE(dns::AddressText(q.GetAddress(0)), QStringLiteral("198.51.100.7"));
}

void TstDnsQuery::newRequestAbandonsTheOpenOne() {
    UdpResponder server;
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(server.Port());
    q.ALookup(QStringLiteral("first.qvx.test"));
    const QByteArray first = server.Receive();
    const sockaddr_in firstFrom = server.LastSender();
    q.ALookup(QStringLiteral("second.qvx.test"));
    const QByteArray second = server.Receive();
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    // The answer to the abandoned request goes to a socket that is gone.
    server.SendTo(UdpResponder::Answer(first, "8180", 0, {}), firstFrom);
    server.Reply(UdpResponder::Answer(second, "8183", 0, {}));
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(q.ID(), quint16(2));
    QCOMPARE(q.ResponseCode(), 3);
    QCOMPARE(q.QuestionName(), QStringLiteral("second.qvx.test"));
}

void TstDnsQuery::refusedNameSendsNothing() {
    UdpResponder server;
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(server.Port());
    // A label of 64 octets cannot be written as a length byte.
    QCOMPARE(q.ALookup(QString(64, QLatin1Char('a')) + QStringLiteral(".test")), quint16(1));
    QCOMPARE(done.calls, 0); // raised later, like any completion
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(done.error, WSAEINVAL);
    // The first datagram the server sees is the next request.
    QCOMPARE(q.ALookup(QStringLiteral("ok.qvx.test")), quint16(2));
    QCOMPARE(server.Receive().left(2), QByteArray::fromHex("0002"));
}

void TstDnsQuery::missingServerIsReported() {
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.ALookup(QStringLiteral("host.qvx.test")); // no server address: nothing can be sent
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QVERIFY(done.error != 0);
}

void TstDnsQuery::refusedServerPortIsReportedAtOnce() {
    // A port that nobody listens on: bind one, note its number, free it.
    QString freePort;
    {
        UdpResponder probe;
        freePort = probe.Port();
    }
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(freePort);
    q.ALookup(QStringLiteral("host.qvx.test"));
    // The port unreachable ends the request with the refusal, not a silence.
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(done.error, 10061);
}

void TstDnsQuery::accessorsOutOfRange() {
    UdpResponder server;
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(server.Port());
    q.MXLookup(QStringLiteral("mail.qvx.test"));
    const QByteArray request = server.Receive();
    // One MX (10 mx1.qvx.test), but the header claims 60 answers.
    server.Reply(UdpResponder::Answer(
        request, "8180", 60, QByteArray::fromHex("c00c 000f 0001 0000012c 0008 000a 036d7831 c011")));
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(q.ANCount(), quint16(60));
    QCOMPARE(q.AnswerCount(), 1);
    QCOMPARE(q.GetMXExchange(0), QStringLiteral("mx1.qvx.test"));
    for (int i : {-1, 1, 49, 50, 1000}) {
        QCOMPARE(q.GetAnswerName(i), QString());
        QCOMPARE(q.GetAnswerType(i), quint16(0));
        QCOMPARE(q.GetAnswerClass(i), quint16(0));
        QCOMPARE(q.GetAnswerTTL(i), 0);
        QCOMPARE(q.GetAnswerTag(i), -1);
        QCOMPARE(q.GetAddress(i), 0u);
        QCOMPARE(q.GetMXPreference(i), quint16(0));
        QCOMPARE(q.GetMXExchange(i), QString());
    }
    for (int i : {-1, 0, 9, 10})
        QCOMPARE(q.GetHostname(i), QString());
}

void TstDnsQuery::lookupFromAnotherThread() {
    UdpResponder server;
    TDnsQuery q;
    DoneProbe done;
    QThread *doneThread = nullptr;
    q.OnRequestDone = [&](TDnsQuery *, quint16 e) {
        ++done.calls;
        done.error = e;
        doneThread = QThread::currentThread();
    };
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(server.Port());
    std::atomic<int> id{-1};
    std::thread other([&] { id = q.ALookup(QStringLiteral("host.qvx.test")); });
    // The lookup is carried out here, on the owning thread, while it serves events.
    QTRY_COMPARE_WITH_TIMEOUT(id.load(), 1, 5000);
    other.join();
    const QByteArray request = server.Receive();
    server.Reply(UdpResponder::Answer(request, "8180", 1, kHostA));
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(doneThread, QThread::currentThread());
}

QTEST_GUILESS_MAIN(TstDnsQuery)
#include "tst_dnsquery.moc"
