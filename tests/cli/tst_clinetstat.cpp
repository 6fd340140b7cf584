#include "CliRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// quorvix netstat inside the test's own network namespace, over the real
// QVX_NetStat and its agent built beside the program. The test holds sockets
// of its own on port 10000, whose service names differ by protocol ("bnews"
// for TCP, "rscs0" for UDP in the program's service table).

namespace {

constexpr quint16 kPort = 10000;

// A socket of the test's, closed with it.
class TSocket {
public:
    explicit TSocket(int type) : m_fd(::socket(AF_INET, type, 0)) {}
    ~TSocket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(TSocket)

    int Fd() const { return m_fd; }
    bool Bind(quint16 port) const {
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in address = Loopback(port);
        return ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    bool Connect(quint16 port) const {
        const sockaddr_in address = Loopback(port);
        return ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    quint16 LocalPort() const {
        sockaddr_in address = {};
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        return ntohs(address.sin_port);
    }

private:
    static sockaddr_in Loopback(quint16 port) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    int m_fd;
};

QJsonObject Connection(const QList<QJsonObject> &rows, const QString &protocol, int localPort,
                       int remotePort) {
    for (const QJsonObject &row : rows)
        if (row.value("protocol").toString() == protocol && row.value("local_port").toInt() == localPort &&
            row.value("remote_port").toInt() == remotePort)
            return row;
    return {};
}

QList<QJsonObject> OfSnapshot(const QList<QJsonObject> &objects, int snapshot) {
    QList<QJsonObject> found;
    for (const QJsonObject &object : objects)
        if (object.value("snapshot").toInt() == snapshot)
            found << object;
    return found;
}

bool HasLine(const QByteArray &out, const QString &pattern) {
    return QRegularExpression(pattern, QRegularExpression::MultilineOption)
        .match(QString::fromUtf8(out))
        .hasMatch();
}

} // namespace

class TstCliNetStat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVX_REQUIRE_PEERS(InNamespace(), "a private network namespace");
        QVERIFY(m_listener.Bind(kPort) && ::listen(m_listener.Fd(), 4) == 0);
        QVERIFY(m_client.Connect(kPort));
        m_accepted = ::accept(m_listener.Fd(), nullptr, nullptr);
        QVERIFY(m_accepted >= 0);
        QVERIFY(m_udp.Bind(kPort));
    }

    void cleanupTestCase() {
        if (m_accepted >= 0)
            ::close(m_accepted);
    }

    // The test's listener, its connection (both ends) and its UDP socket, with
    // the tab's service names, in both forms.
    void ownSocketsInBothForms() {
        const TCliRun json = RunCli({"netstat", "--json"});
        QCOMPARE(json.Exit, 0);
        const QList<QJsonObject> rows = json.OfType("connection");
        const int ephemeral = m_client.LocalPort();

        const QJsonObject listener = Connection(rows, "TCP", kPort, 0);
        QCOMPARE(listener.value("local_address").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(listener.value("local_service").toString(), QStringLiteral("bnews"));
        QCOMPARE(listener.value("remote_address").toString(), QStringLiteral("0.0.0.0"));
        QCOMPARE(listener.value("remote_service").toString(), QString());
        QCOMPARE(listener.value("state").toString(), QStringLiteral("LISTEN"));
        const QJsonObject client = Connection(rows, "TCP", ephemeral, kPort);
        QCOMPARE(client.value("remote_address").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(client.value("remote_service").toString(), QStringLiteral("bnews"));
        QCOMPARE(client.value("state").toString(), QStringLiteral("ESTABLISHED"));
        const QJsonObject server = Connection(rows, "TCP", kPort, ephemeral);
        QCOMPARE(server.value("state").toString(), QStringLiteral("ESTABLISHED"));
        const QJsonObject udp = Connection(rows, "UDP", kPort, 0);
        QCOMPARE(udp.value("local_address").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(udp.value("local_service").toString(), QStringLiteral("rscs0"));
        QCOMPARE(udp.value("state").toString(), QStringLiteral("LISTEN"));

        const QJsonObject snapshot = json.OfType("snapshot").value(0);
        QCOMPARE(snapshot.value("connections_shown").toInt(), rows.size());
        QCOMPARE(snapshot.value("connections_total").toInt(), rows.size());
        QCOMPARE(json.Summary().value("snapshots").toInt(), 1);
        QCOMPARE(json.Summary().value("exit").toInt(), 0);

        const TCliRun human = RunCli({"netstat"});
        QCOMPARE(human.Exit, 0);
        const QString n = QString::number(ephemeral);
        // Aligned columns: cells apart by at least two blanks.
        for (const QString &line : QStringList{
                 "^TCP +127\\.0\\.0\\.1 {2,}10000 +bnews +0\\.0\\.0\\.0 +0 +LISTEN$",
                 "^TCP +127\\.0\\.0\\.1 {2,}" + n + " +127\\.0\\.0\\.1 {2,}10000 +bnews +ESTABLISHED$",
                 "^UDP +127\\.0\\.0\\.1 {2,}10000 +rscs0 +0\\.0\\.0\\.0 +0 +LISTEN$",
                 "^Protocol +Local IP +Port +Service Name +Distant IP +Port +Service Name +State$",
                 "^" + QString::number(rows.size()) + " Connection\\(s\\) displayed \\[" +
                     QString::number(rows.size()) + " Actives\\]$"})
            QVERIFY2(HasLine(human.Out, line), qPrintable(line + "\n" + QString::fromUtf8(human.Out)));
    }

    // The filters of the tab: the listener's row stays, a row bound to all
    // interfaces goes, and the count line says so.
    void filterAnyAddress() {
        TSocket any(SOCK_DGRAM);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(kPort + 1);
        QVERIFY(::bind(any.Fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
        const TCliRun all = RunCli({"netstat", "--json"});
        QVERIFY(!Connection(all.OfType("connection"), "UDP", kPort + 1, 0).isEmpty());
        const TCliRun filtered = RunCli({"netstat", "--filter-ip", "--json"});
        QCOMPARE(filtered.Exit, 0);
        QVERIFY(Connection(filtered.OfType("connection"), "UDP", kPort + 1, 0).isEmpty());
        QVERIFY(!Connection(filtered.OfType("connection"), "TCP", kPort, 0).isEmpty());
        const QJsonObject snapshot = filtered.OfType("snapshot").value(0);
        QVERIFY(snapshot.value("connections_shown").toInt() < snapshot.value("connections_total").toInt());
        QCOMPARE(filtered.Summary().value("filter_ip").toBool(), true);
    }

    // IPv6 sockets beside the IPv4 ones: the family key, RFC 5952 addresses,
    // the same columns in the human form, --filter-ip hiding "::", and -4 / -6.
    void ipv6Rows() {
        const auto socket6 = [](int type, const char *address, quint16 port) {
            const int fd = ::socket(AF_INET6, type, 0);
            const int on = 1;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
            sockaddr_in6 a = {};
            a.sin6_family = AF_INET6;
            a.sin6_port = htons(port);
            ::inet_pton(AF_INET6, address, &a.sin6_addr);
            return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0 ? fd : -1;
        };
        const int listener = socket6(SOCK_STREAM, "::1", kPort + 2);
        const int udp = socket6(SOCK_DGRAM, "::", kPort + 2);
        const auto closeAll = qScopeGuard([&] {
            for (int fd : {listener, udp})
                if (fd >= 0)
                    ::close(fd);
        });
        QVERIFY(listener >= 0 && udp >= 0 && ::listen(listener, 4) == 0);

        const TCliRun json = RunCli({"netstat", "--json"});
        QCOMPARE(json.Exit, 0);
        const QList<QJsonObject> rows = json.OfType("connection");
        const QJsonObject tcp6 = Connection(rows, "TCP", kPort + 2, 0);
        QCOMPARE(tcp6.value("family").toString(), QStringLiteral("ipv6"));
        QCOMPARE(tcp6.value("local_address").toString(), QStringLiteral("::1"));
        QCOMPARE(tcp6.value("remote_address").toString(), QStringLiteral("::"));
        QCOMPARE(tcp6.value("state").toString(), QStringLiteral("LISTEN"));
        QCOMPARE(Connection(rows, "UDP", kPort + 2, 0).value("local_address").toString(),
                 QStringLiteral("::"));
        QCOMPARE(Connection(rows, "TCP", kPort, 0).value("family").toString(), QStringLiteral("ipv4"));
        // The IPv4 rows first, then the IPv6 rows.
        QStringList families;
        for (const QJsonObject &row : rows)
            if (families.isEmpty() || families.last() != row.value("family").toString())
                families << row.value("family").toString();
        QCOMPARE(families, (QStringList{"ipv4", "ipv6"}));

        const TCliRun human = RunCli({"netstat"});
        const QString line = "^TCP +::1 {2,}10002 +(\\S+ +)?:: +0 +LISTEN$";
        QVERIFY2(HasLine(human.Out, line), qPrintable(line + "\n" + QString::fromUtf8(human.Out)));
        const TCliRun filtered = RunCli({"netstat", "--filter-ip", "--json"});
        QVERIFY(Connection(filtered.OfType("connection"), "UDP", kPort + 2, 0).isEmpty());
        QVERIFY(!Connection(filtered.OfType("connection"), "TCP", kPort + 2, 0).isEmpty());

        // -4 / -6 list one family's rows and count only those, as ss -4 / -6 do.
        for (const auto &[option, family] : {std::pair{"-4", "ipv4"}, std::pair{"--ipv6", "ipv6"}}) {
            const TCliRun one = RunCli({"netstat", option, "--json"});
            QCOMPARE(one.Exit, 0);
            const QList<QJsonObject> kept = one.OfType("connection");
            QVERIFY(
                !Connection(kept, "TCP", family == QLatin1String("ipv4") ? kPort : kPort + 2, 0).isEmpty());
            for (const QJsonObject &row : kept)
                QVERIFY2(row.value("family").toString() == QLatin1String(family),
                         qPrintable(QLatin1String(option) + QStringLiteral(" listed ") +
                                    row.value("local_address").toString()));
            QCOMPARE(one.OfType("snapshot").value(0).value("connections_total").toInt(), int(kept.size()));
            QCOMPARE(one.Summary().value("family").toString(), QLatin1String(family));
        }
    }

    // The four groups, every counter under its MIB name and the tab's
    // description, the ICMP pairs apart.
    void countersWithTheirNames() {
        const TCliRun json = RunCli({"netstat", "--json"});
        QCOMPARE(json.Exit, 0);
        QMap<QString, QJsonObject> byName;
        QMap<QString, int> perGroup;
        for (const QJsonObject &counter : json.OfType("counter")) {
            QVERIFY(counter.value("value").isDouble());
            byName.insert(counter.value("name").toString(), counter);
            ++perGroup[counter.value("group").toString()];
        }
        QCOMPARE(byName.size(), 62);
        QCOMPARE(perGroup.value("icmp"), 26);
        QCOMPARE(perGroup.value("ip") + perGroup.value("tcp") + perGroup.value("udp"), 36);
        QCOMPARE(byName.value("icmpInMsgs").value("description").toString(), QStringLiteral("Messages"));
        QCOMPARE(byName.value("icmpOutMsgs").value("description").toString(), QStringLiteral("Messages"));
        QCOMPARE(byName.value("ipDefaultTTL").value("group").toString(), QStringLiteral("ip"));
        QCOMPARE(byName.value("ipDefaultTTL").value("value").toInteger(), 64); // a new namespace's
        QCOMPARE(byName.value("udpInDatagrams").value("group").toString(), QStringLiteral("udp"));
        // The test's own connection is open: both of its ends count.
        QVERIFY(byName.value("tcpCurrEstab").value("value").toInteger() >= 2);
        QVERIFY(byName.value("tcpActiveOpens").value("value").toInteger() >= 1);
        // An INTEGER object reads signed (the kernel gives -1 for tcpMaxConn).
        QCOMPARE(byName.value("tcpMaxConn").value("value").toInteger(), -1);

        const TCliRun human = RunCli({"netstat"});
        QCOMPARE(human.Exit, 0);
        for (const QString &line :
             QStringList{"^IP$", "^TCP$", "^UDP$", "^ICMP$", "^Property +Received +Sent +\\(OS Name\\)$",
                         "^Messages +\\d+ +\\d+ +icmpInMsgs / icmpOutMsgs$",
                         "^Property +Value +\\(OS Name\\)$", "^.+ +-1 +tcpMaxConn$"})
            QVERIFY2(HasLine(human.Out, line), qPrintable(line + "\n" + QString::fromUtf8(human.Out)));
    }

    void twoSnapshots() {
        QElapsedTimer clock;
        clock.start();
        const TCliRun json = RunCli({"netstat", "--count", "2", "--interval", "1", "--json"});
        QCOMPARE(json.Exit, 0);
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        const QList<QJsonObject> snapshots = json.OfType("snapshot");
        QCOMPARE(snapshots.size(), 2);
        for (int number : {1, 2}) {
            QCOMPARE(snapshots.at(number - 1).value("snapshot").toInt(), number);
            QVERIFY(!Connection(OfSnapshot(json.OfType("connection"), number), "TCP", kPort, 0).isEmpty());
            QCOMPARE(OfSnapshot(json.OfType("counter"), number).size(), 62);
        }
        QCOMPARE(json.Summary().value("snapshots").toInt(), 2);
        QCOMPARE(json.Summary().value("interval_s").toInt(), 1);

        const TCliRun human = RunCli({"netstat", "--count", "2", "--interval", "0"});
        QCOMPARE(human.Exit, 0);
        QVERIFY(HasLine(human.Out, "^Snapshot 1 of 2, "));
        QVERIFY(HasLine(human.Out, "^Snapshot 2 of 2, "));
        QCOMPARE(human.Out.count("\nICMP\n"), 2);
    }

    // Ctrl-C in the wait between snapshots: what was taken and the summary.
    void interruptBetweenSnapshots() {
        const TCliRun run = RunCliInterrupted({"netstat", "--count", "3", "--interval", "600", "--json"},
                                              "\"type\":\"snapshot\"");
        QCOMPARE(run.Exit, 130);
        QCOMPARE(run.OfType("snapshot").size(), 1);
        QCOMPARE(run.Summary().value("snapshots").toInt(), 1);
        QCOMPARE(run.Summary().value("interrupted").toBool(), true);
    }

    void badValues_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString count = QStringLiteral(": must be a whole number from 1 to 2147483647");
        const QString interval = QStringLiteral("--interval ");
        // clang-format off
        QTest::newRow("count-zero")        << QStringList{"netstat", "--count", "0"} << count;
        QTest::newRow("count-negative")    << QStringList{"netstat", "--count", "-2"} << count;
        QTest::newRow("count-word")        << QStringList{"netstat", "--count", "two"} << count;
        QTest::newRow("count-fraction")    << QStringList{"netstat", "--count", "1.5"} << count;
        QTest::newRow("count-too-big")     << QStringList{"netstat", "--count", "99999999999"} << count;
        QTest::newRow("interval-negative") << QStringList{"netstat", "--count", "2", "--interval", "-1"} << interval;
        QTest::newRow("interval-word")     << QStringList{"netstat", "--count", "2", "--interval", "soon"} << interval;
        QTest::newRow("interval-fraction") << QStringList{"netstat", "--count", "2", "--interval", "0.5"} << interval;
        // Repeated snapshots are always bounded.
        QTest::newRow("interval-alone")    << QStringList{"netstat", "--interval", "5"}
                                           << "quorvix netstat: give --interval with --count (the number of snapshots)";
        QTest::newRow("argument")          << QStringList{"netstat", "127.0.0.1"} << "quorvix netstat: unexpected argument '127.0.0.1'";
        QTest::newRow("unknown-option")    << QStringList{"netstat", "--watch"} << "quorvix netstat: unknown option '--watch'";
        // clang-format on
    }

    void badValues() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        VerifyExit(arguments, 2, message);
        VerifyExit(arguments + QStringList{"--json"}, 2, message);
    }

    // The program without the statistics library beside it or on the
    // loader's path: a clear message, status 1, nothing listed.
    void missingLibrary() {
        QTemporaryDir alone;
        QVERIFY(alone.isValid());
        const QString program = QDir(alone.path()).filePath("quorvix");
        QVERIFY(QFile::copy(QStringLiteral(QVX_CLI), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        for (const bool json : {false, true}) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("LD_LIBRARY_PATH");
            process.setProcessEnvironment(env);
            process.start(program, json ? QStringList{"netstat", "--json"} : QStringList{"netstat"});
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitCode(), 1);
            const QString err = QString::fromUtf8(process.readAllStandardError());
            QVERIFY2(
                err.contains("quorvix netstat: the statistics library QVX_NetStat.so could not be loaded"),
                qPrintable(err));
            TCliRun run;
            run.Out = process.readAllStandardOutput();
            if (!json) {
                QVERIFY(run.Out.isEmpty());
                continue;
            }
            QVERIFY(ParseJsonLines(run));
            QCOMPARE(run.Objects.size(), 1);
            QCOMPARE(run.Summary().value("snapshots").toInt(), 0);
            QCOMPARE(run.Summary().value("exit").toInt(), 1);
        }
    }

private:
    TSocket m_listener{SOCK_STREAM};
    TSocket m_client{SOCK_STREAM};
    TSocket m_udp{SOCK_DGRAM};
    int m_accepted = -1;
};

QTEST_GUILESS_MAIN(TstCliNetStat)
#include "tst_clinetstat.moc"
