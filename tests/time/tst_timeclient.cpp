#include "time/TimeProtocol.h"
#include "time/WSTimeClient.h"

#include <QtTest>

// The time client against real servers in a namespace of their own, over a veth
// pair (tests/peers/peer-timeserver.sh): the inetd's time and daytime services
// on 198.51.100.2, and scripted servers on 198.51.100.11 to .22 whose answers
// count from 2024-03-01 12:00:00 UTC.

namespace {

constexpr int Timeout = 10000;
const QString Inetd = QStringLiteral("198.51.100.2");

QString UtcText(TDateTime value) {
    return DateTimeToQDateTime(value, Qt::UTC).toString(Qt::ISODate);
}

// Every event of a time client, as it came.
struct TClientLog {
    QList<TDateTime> Times;
    QStringList DayTimes;
    QByteArray Bytes;
    QStringList Senders; // "address:port" of each buffer
    QList<int> Connected;
    int Closed = 0;
    QStringList Errors;

    void Attach(TWSTimeClient &client) {
        client.OnTime = [this](TWSTimeClient *, TDateTime value) { Times << value; };
        client.OnDayTime = [this](TWSTimeClient *, const QString &text) { DayTimes << text; };
        client.OnReceiveBuffer = [this](TWSocketExt *, const char *buf, int count, const QString &from,
                                        quint16 port) {
            Bytes += QByteArray(buf, count);
            Senders << from + QLatin1Char(':') + QString::number(port);
        };
        client.OnSessionConnected = [this](TWSocket *, int error) { Connected << error; };
        client.OnSessionClosed = [this](TWSocket *, int) { ++Closed; };
        client.OnError = [this](TWSocket *s) { Errors << s->LastErrorMessage(); };
    }
};

// The server's time as `rdate -p` reads it, in ms since 1970; -1 when it cannot.
qint64 RdateMs(const QString &address) {
    QProcess rdate;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    rdate.setProcessEnvironment(env);
    // -p only prints: without it rdate would set the clock.
    rdate.start(QStringLiteral("timeout"),
                {QStringLiteral("5"), QStringLiteral("rdate"), QStringLiteral("-p"), address});
    if (!rdate.waitForFinished(10000) || rdate.exitCode() != 0)
        return -1;
    const QString line = QString::fromLatin1(rdate.readAllStandardOutput()).simplified();
    const QDateTime at = QLocale::c().toDateTime(line, QStringLiteral("ddd MMM d HH:mm:ss 'UTC' yyyy"));
    if (!at.isValid())
        return -1;
    return QDateTime(at.date(), at.time(), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

class TstTimeClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tcpAnswers_data();
    void tcpAnswers();
    void inetdTcpTimeMatchesRdate();
    void udpTimeFromInetd();
    void udpAnswerFromAnotherPortIsNoTime();
    void dayTime_data();
    void dayTime();
    void settingsSurviveAClose_data();
    void settingsSurviveAClose();
    void sendToNamedHost();
};

void TstTimeClient::initTestCase() {
    // The peers come up before the test runs; check them first so that a
    // missing one reads as such and not as a wrong answer.
    if (RdateMs(Inetd) < 0) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the time server (inetd on 198.51.100.2) or rdate is missing");
        QSKIP("the time server (inetd on 198.51.100.2) or rdate is missing");
    }
}

void TstTimeClient::tcpAnswers_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("utc");    // the one OnTime expected, or empty for none
    QTest::addColumn<int>("bytes");      // bytes handed to OnReceiveBuffer
    QTest::addColumn<bool>("holdsLine"); // the server keeps the connection open

    // clang-format off
    QTest::newRow("one-piece")          << "198.51.100.11" << "2024-03-01T12:00:02Z" << 4 << false;
    QTest::newRow("pieces-2-then-2")    << "198.51.100.17" << "2024-03-01T12:00:00Z" << 4 << false;
    // One answer per connection: what follows the first four bytes is not one.
    QTest::newRow("four-then-four")     << "198.51.100.19" << "2024-03-01T12:00:00Z" << 8 << false;
    QTest::newRow("after-2036")         << "198.51.100.13" << "2040-01-01T00:00:00Z" << 4 << false;
    QTest::newRow("four-then-holds")    << "198.51.100.18" << "2024-03-01T12:00:00Z" << 4 << true;
    // No time: fewer than four bytes before the close.
    QTest::newRow("three-then-close")   << "198.51.100.16" << ""                     << 3 << false;
    QTest::newRow("close-at-once")      << "198.51.100.15" << ""                     << 0 << false;
    // clang-format on
}

void TstTimeClient::tcpAnswers() {
    QFETCH(QString, address);
    QFETCH(QString, utc);
    QFETCH(int, bytes);
    QFETCH(bool, holdsLine);

    TWSTimeClient client;
    TClientLog log;
    log.Attach(client);
    client.SetAddr(address);
    client.GetTime();
    QCOMPARE(client.GetPortNumber(), wsTimePort);
    if (holdsLine) {
        QTRY_COMPARE_WITH_TIMEOUT(log.Times.size(), 1, Timeout);
        // The line is still open: a second question waits for it.
        client.GetTime();
        QCOMPARE(log.Connected.size(), 1);
        QCOMPARE(client.State(), wsConnected);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(log.Closed, 1, Timeout);
    }
    QCOMPARE(log.Connected, QList<int>{0});
    QCOMPARE(log.Bytes.size(), bytes);
    for (const QString &sender : std::as_const(log.Senders))
        QCOMPARE(sender, address + QStringLiteral(":37"));
    if (utc.isEmpty()) {
        QVERIFY(log.Times.isEmpty());
    } else {
        QCOMPARE(log.Times.size(), 1);
        QCOMPARE(UtcText(log.Times.first()), utc);
    }
    QVERIFY2(log.Errors.isEmpty(), qPrintable(log.Errors.join(QLatin1Char('\n'))));
}

void TstTimeClient::inetdTcpTimeMatchesRdate() {
    TWSTimeClient client;
    TClientLog log;
    log.Attach(client);
    client.SetAddr(Inetd);
    client.GetTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.Times.size(), 1, Timeout);
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 rdateMs = RdateMs(Inetd);
    const qint64 oursMs = DateTimeToUnixMs(log.Times.first());
    QVERIFY(rdateMs > 0);
    // Whole seconds on both sides, asked a moment apart.
    QVERIFY2(qAbs(oursMs - rdateMs) <= 1000,
             qPrintable(QStringLiteral("ours %1 rdate %2").arg(oursMs).arg(rdateMs)));
    QVERIFY2(qAbs(oursMs - nowMs) <= 1500,
             qPrintable(QStringLiteral("ours %1 now %2").arg(oursMs).arg(nowMs)));
    QTRY_COMPARE_WITH_TIMEOUT(log.Closed, 1, Timeout);
}

void TstTimeClient::udpTimeFromInetd() {
    TWSTimeClient client;
    TClientLog log;
    log.Attach(client);
    client.SetProto(QStringLiteral("udp"));
    client.SetAddr(Inetd);
    client.GetTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.Times.size(), 1, Timeout);
    QCOMPARE(log.Senders, QStringList{Inetd + QStringLiteral(":37")});
    QVERIFY(qAbs(DateTimeToUnixMs(log.Times.first()) - QDateTime::currentMSecsSinceEpoch()) <= 1500);
    // The datagram socket stays open and asks again.
    client.GetTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.Times.size(), 2, Timeout);
    QCOMPARE(log.Connected, QList<int>{0});
    QVERIFY2(log.Errors.isEmpty(), qPrintable(log.Errors.join(QLatin1Char('\n'))));
}

void TstTimeClient::udpAnswerFromAnotherPortIsNoTime() {
    // The scripted server on .21 answers a time question from port 3737: the
    // datagram reaches OnReceiveBuffer with its sender, and nothing else.
    TWSTimeClient client;
    TClientLog log;
    log.Attach(client);
    client.SetProto(QStringLiteral("udp"));
    client.SetAddr(QStringLiteral("198.51.100.21"));
    client.GetTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.Senders.size(), 1, Timeout);
    QCOMPARE(log.Senders.first(), QStringLiteral("198.51.100.21:3737"));
    QCOMPARE(log.Bytes.size(), 4);
    QVERIFY(log.Times.isEmpty());
}

void TstTimeClient::dayTime_data() {
    QTest::addColumn<QString>("proto");
    QTest::newRow("tcp") << "tcp";
    QTest::newRow("udp") << "udp";
}

void TstTimeClient::dayTime() {
    QFETCH(QString, proto);
    TWSTimeClient client;
    TClientLog log;
    log.Attach(client);
    client.SetProto(proto);
    client.SetAddr(Inetd);
    client.GetDayTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.DayTimes.size(), 1, Timeout);
    QCOMPARE(client.GetPortNumber(), wsDayTimePort);
    QVERIFY(log.Times.isEmpty());
    // The inetd's line, as ctime writes it in the server's zone (UTC here).
    const QString line = log.DayTimes.first().simplified();
    const QDateTime at = QLocale::c().toDateTime(line, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    QVERIFY2(at.isValid(), qPrintable(log.DayTimes.first()));
    const qint64 atMs = QDateTime(at.date(), at.time(), Qt::UTC).toMSecsSinceEpoch();
    QVERIFY(qAbs(atMs - QDateTime::currentMSecsSinceEpoch()) <= 2000);
}

void TstTimeClient::settingsSurviveAClose_data() {
    QTest::addColumn<bool>("preserve");
    QTest::newRow("preserved") << true;
    QTest::newRow("reset") << false;
}

void TstTimeClient::settingsSurviveAClose() {
    QFETCH(bool, preserve);
    TWSTimeClient client;
    QVERIFY(client.PreserveSettings); // a time client keeps them by default
    client.PreserveSettings = preserve;
    TClientLog log;
    log.Attach(client);
    client.SetAddr(QStringLiteral("198.51.100.11"));
    client.GetTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.Closed, 1, Timeout);
    QCOMPARE(client.State(), wsClosed);
    if (!preserve) {
        QCOMPARE(client.Addr(), QString());
        QCOMPARE(client.Port(), QString());
        QCOMPARE(client.Proto(), QStringLiteral("tcp"));
        return;
    }
    QCOMPARE(client.Addr(), QStringLiteral("198.51.100.11"));
    QCOMPARE(client.GetPortNumber(), wsTimePort);
    // The same server asked again without setting anything.
    client.GetTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.Closed, 2, Timeout);
    QCOMPARE(log.Times.size(), 2);

    // A datagram socket's protocol survives too.
    client.SetProto(QStringLiteral("udp"));
    client.SetAddr(Inetd);
    client.GetTime();
    QTRY_COMPARE_WITH_TIMEOUT(log.Times.size(), 3, Timeout);
    client.Close();
    QCOMPARE(client.Proto(), QStringLiteral("udp"));
    QCOMPARE(client.Addr(), Inetd);
    QCOMPARE(client.GetPortNumber(), wsTimePort);
}

void TstTimeClient::sendToNamedHost() {
    TWSocketExt socket;
    QStringList senders;
    QStringList errors;
    socket.OnReceiveBuffer = [&](TWSocketExt *, const char *, int count, const QString &from, quint16 port) {
        senders << QStringLiteral("%1:%2 %3").arg(from).arg(port).arg(count);
    };
    socket.OnError = [&](TWSocket *s) { errors << s->LastErrorMessage(); };
    socket.SetProto(QStringLiteral("udp"));
    socket.SetAddr(Inetd);
    socket.SetPortNumber(9); // opened towards discard; asks elsewhere by name
    socket.Connect();
    QCOMPARE(socket.State(), wsConnected);
    QCOMPARE(socket.SendTo(nullptr, 0, QStringLiteral("time-inetd.qvx.test"), wsTimePort), 0);
    QTRY_COMPARE_WITH_TIMEOUT(senders, QStringList{Inetd + QStringLiteral(":37 4")}, Timeout);
    QCOMPARE(socket.SendTo("x", 1, QStringLiteral("nowhere.qvx.test"), wsTimePort), -1);
    QCOMPARE(errors, QStringList{QStringLiteral(
                         "SendTo: Cannot convert host address 'nowhere.qvx.test', Error #11001")});
}

QTEST_GUILESS_MAIN(TstTimeClient)
#include "tst_timeclient.moc"
