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
    void answerOnlyFromTheServerAsked_data();
    void answerOnlyFromTheServerAsked();
    void longReplyIsSaidTruncated();
    void failureReasonInWords_data();
    void failureReasonInWords();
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

    // The first ID cannot be known beforehand; each request adds one to it.
    const quint16 first = q.ALookup(QStringLiteral("host.qvx.test"));
    const auto withId = [](quint16 id, const char *hex) {
        return QByteArray(QByteArray(1, char(id >> 8)) + char(id & 0xFF) + QByteArray::fromHex(hex))
            .toHex(' ');
    };
    // clang-format off
    QCOMPARE(server.Receive().toHex(' '), withId(first,
        "0100 0001 0000 0000 0000 04686f7374 03717678 0474657374 00 0001 0001"));
    QCOMPARE(q.MXLookup(QStringLiteral("mail.qvx.test.")), quint16(first + 1));
    QCOMPARE(server.Receive().toHex(' '), withId(first + 1,
        "0100 0001 0000 0000 0000 046d61696c 03717678 0474657374 00 000f 0001"));
    // PTR: the address reversed, under in-addr.arpa, QTYPE 12.
    QCOMPARE(q.PTRLookup(QStringLiteral("198.51.100.7")), quint16(first + 2));
    QCOMPARE(server.Receive().toHex(' '), withId(first + 2,
        "0100 0001 0000 0000 0000 0137 03313030 023531 03313938 07696e2d61646472 0461727061 00 000c 0001"));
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
    QCOMPARE(q.ID(), quint16((quint8(request[0]) << 8) | quint8(request[1])));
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
    const quint16 firstId = q.ALookup(QStringLiteral("first.qvx.test"));
    const QByteArray first = server.Receive();
    const sockaddr_in firstFrom = server.LastSender();
    q.ALookup(QStringLiteral("second.qvx.test"));
    const QByteArray second = server.Receive();
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    // The answer to the abandoned request goes to a socket that is gone.
    server.SendTo(UdpResponder::Answer(first, "8180", 0, {}), firstFrom);
    server.Reply(UdpResponder::Answer(second, "8183", 0, {}));
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(q.ID(), quint16(firstId + 1));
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
    const quint16 refused = q.ALookup(QString(64, QLatin1Char('a')) + QStringLiteral(".test"));
    QCOMPARE(done.calls, 0); // raised later, like any completion
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(done.error, WSAEINVAL);
    // The first datagram the server sees is the next request.
    const quint16 next = quint16(refused + 1);
    QCOMPARE(q.ALookup(QStringLiteral("ok.qvx.test")), next);
    QCOMPARE(server.Receive().left(2), QByteArray(1, char(next >> 8)) + char(next & 0xFF));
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
    QTRY_VERIFY_WITH_TIMEOUT(id.load() >= 0, 5000);
    other.join();
    const QByteArray request = server.Receive();
    QCOMPARE(request.left(2), QByteArray(1, char(id.load() >> 8)) + char(id.load() & 0xFF));
    server.Reply(UdpResponder::Answer(request, "8180", 1, kHostA));
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(doneThread, QThread::currentThread());
}

void TstDnsQuery::answerOnlyFromTheServerAsked_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("spoof-other-port") << "spoof";
    QTest::newRow("wrong-id") << "wrong-id";
    QTest::newRow("duplicate") << "duplicate";
    QTest::newRow("flood-after-answer") << "flood";
}

// One answer per request: from the address and port asked, with the
// request's ID. A forged sender (another port on the same host), a wrong ID,
// a second copy of the answer and a flood after it are dropped: the request
// is done once, with the server's answer.
void TstDnsQuery::answerOnlyFromTheServerAsked() {
    QFETCH(QString, fault);
    UdpResponder server;
    UdpResponder forger; // another port of the same host
    QVERIFY(server.IsOpen() && forger.IsOpen());
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(server.Port());
    q.ALookup(QStringLiteral("host.qvx.test"));
    const QByteArray request = server.Receive();
    QVERIFY(!request.isEmpty());
    const sockaddr_in client = server.LastSender();
    const QByteArray answer = UdpResponder::Answer(request, "8180", 1, kHostA);
    // 192.0.2.66: what a forger would have the cache believe.
    QByteArray forged = UdpResponder::Answer(request, "8180", 1,
                                             QByteArray::fromHex("c00c 0001 0001 0000012c 0004 c0000242"));
    if (fault == QLatin1String("spoof")) {
        forger.SendTo(forged, client);
        server.Reply(answer);
    } else if (fault == QLatin1String("wrong-id")) {
        forged[1] = char(forged[1] ^ 0x5a);
        server.Reply(forged);
        server.Reply(answer);
    } else {
        server.Reply(answer);
        const int copies = fault == QLatin1String("duplicate") ? 1 : 300;
        for (int i = 0; i < copies; ++i)
            server.Reply(fault == QLatin1String("duplicate") ? answer : forged);
    }
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(done.error, 0);
    QCOMPARE(dns::AddressText(q.GetAddress(0)), QStringLiteral("198.51.100.7"));
    // Whatever else was sent has arrived meanwhile; it changed nothing.
    QTest::qWait(200);
    QCOMPARE(done.calls, 1);
    QCOMPARE(dns::AddressText(q.GetAddress(0)), QStringLiteral("198.51.100.7"));
    QCOMPARE(q.GetResponseBuf(), answer);
}

// A reply longer than the 512-byte buffer: the first 512 bytes are decoded,
// and the response says that it was truncated and how much was read.
void TstDnsQuery::longReplyIsSaidTruncated() {
    UdpResponder server;
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.SetAddr(QStringLiteral("127.0.0.1"));
    q.SetPort(server.Port());
    q.ALookup(QStringLiteral("host.qvx.test"));
    const QByteArray request = server.Receive();
    QByteArray records;
    for (int i = 0; i < 60; ++i)
        records += kHostA;
    const QByteArray answer = UdpResponder::Answer(request, "8180", 60, records);
    QVERIFY(answer.size() > 900);
    server.Reply(answer);
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(q.ReceivedLen(), int(answer.size()));
    QCOMPARE(q.ResponseLen(), 512);
    QVERIFY(q.AnswerCount() < 60);
    const QString problems = q.ResponseProblems();
    QVERIFY2(
        problems.startsWith(QStringLiteral("Answer truncated: only the first 512 of its %1 bytes were read")
                                .arg(answer.size())),
        qPrintable(problems));
    QVERIFY2(problems.contains(QStringLiteral("Answer cut short (truncated)")), qPrintable(problems));
}

void TstDnsQuery::failureReasonInWords_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("server-with-port")  << "198.51.100.53:5353" << "host.qvx.test"
        << "Not found, ERROR #10022: Invalid argument: the DNS server '198.51.100.53:5353' is not an address (a port cannot be given with it)";
    QTest::newRow("server-bad-address") << "198.51.100.300" << "host.qvx.test"
        << "Not found, ERROR #10022: Invalid argument: the DNS server '198.51.100.300' is not a valid address";
    QTest::newRow("label-over-63")     << "127.0.0.1" << QString(64, 'a') + ".test"
        << "Not found, ERROR #10022: Invalid argument: a label of the name is longer than 63 characters";
    QTest::newRow("empty-label")       << "127.0.0.1" << "a..test"
        << "Not found, ERROR #10022: Invalid argument: the name holds an empty label";
    // clang-format on
}

// Every failure says what went wrong in words, after the number.
void TstDnsQuery::failureReasonInWords() {
    QFETCH(QString, server);
    QFETCH(QString, name);
    QFETCH(QString, text);
    TDnsQuery q;
    DoneProbe done;
    done.Attach(q);
    q.SetAddr(server);
    q.ALookup(name);
    QTRY_COMPARE_WITH_TIMEOUT(done.calls, 1, 5000);
    QCOMPARE(dns::NotFoundText(done.error, q.ErrorText()), text);
}

QTEST_GUILESS_MAIN(TstDnsQuery)
#include "tst_dnsquery.moc"
