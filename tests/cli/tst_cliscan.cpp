#include "CliRun.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <csignal>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

// quorvix scan inside a private network namespace with an inetd (echo 7,
// discard 9, daytime 13, chargen 19, time 37) and the greeters of
// tests/peers/greeters.py (21 and 25 greet, 80 stays silent, an attempt to
// 200 is never answered).

namespace {

const std::set<int> kListening{7, 9, 13, 19, 21, 25, 37, 80};

std::set<int> Ports(const QJsonArray &array) {
    std::set<int> ports;
    for (const QJsonValue &value : array)
        ports.insert(value.toInt());
    return ports;
}

// A listener of the test's own on 127.0.0.1:port, closed with the object.
class Listener {
public:
    explicit Listener(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok =
            bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(m_fd, 16) == 0;
    }
    ~Listener() { close(m_fd); }
    bool Ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
};

} // namespace

class TstCliScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVX_REQUIRE_PEERS(InNamespace(), "the inetd and greeters peers"); }

    // Both forms list exactly the listening ports, the greeting as sent (port
    // 200 holds the scan for its time-out, long after the greeting came), and
    // the port that never answered.
    void scanForms() {
        const QString silentNote = QStringLiteral("1 port did not answer (filtered or host down)");
        const TCliRun json =
            RunCli({"scan", "127.0.0.1", "1-200", "-c", "64", "--timeout", "1500", "--json"});
        QCOMPARE(json.Exit, 0);
        std::set<int> found;
        for (const QJsonObject &port : json.OfType("port"))
            found.insert(port.value("port").toInt());
        QCOMPARE(found, kListening);
        QCOMPARE(Ports(json.Summary().value("open").toArray()), kListening);
        QCOMPARE(json.Summary().value("answered").toInt(), 199);
        QCOMPARE(json.Summary().value("tried").toInt(), 200);
        QCOMPARE(json.Summary().value("address").toString(), QStringLiteral("127.0.0.1"));
        const QJsonObject counts = json.Summary().value("counts").toObject();
        QCOMPARE(counts.value("open").toInt(), 8);
        QCOMPARE(counts.value("refused").toInt(), 191);
        QCOMPARE(counts.value("silent").toInt(), 1);
        QCOMPARE(json.Summary().value("status").toString(), silentNote);
        QCOMPARE(json.Summary().value("interrupted").toBool(), false);
        // The summary comes last.
        QCOMPARE(json.Objects.last().value("type").toString(), QStringLiteral("summary"));
        QString greeting;
        for (const QJsonObject &data : json.OfType("data"))
            if (data.value("port").toInt() == 21)
                greeting += data.value("text").toString();
        QCOMPARE(greeting, QStringLiteral("220 Quorvix test greeter\r\n"));
        QVERIFY(json.Err.isEmpty());

        const TCliRun human = RunCli({"scan", "127.0.0.1", "1-200", "-c", "64", "--timeout", "1500"});
        QCOMPARE(human.Exit, 0);
        std::set<int> listed;
        for (const QByteArray &line : human.Out.split('\n'))
            if (line.endsWith(" open"))
                listed.insert(line.left(6).trimmed().toInt());
        QCOMPARE(listed, kListening);
        // A peer's bytes reach the terminal escaped.
        QVERIFY2(human.Out.contains("220 Quorvix test greeter\\x0d\\x0a"), human.Out.constData());
        QVERIFY(human.Out.contains("8 open of 200 ports tried on 127.0.0.1"));
        // Said once: as a note among the results, not again on standard error.
        QVERIFY(human.Out.contains(("# " + silentNote).toUtf8()));
        QVERIFY2(!human.Err.contains(silentNote.toUtf8()), human.Err.constData());
    }

    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        QTest::newRow("no-command") << QStringList{} << 2 << "Usage: quorvix";
        QTest::newRow("unknown-command") << QStringList{"pong"} << 2 << "quorvix: unknown command 'pong'";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "";
        QTest::newRow("help") << QStringList{"scan", "--help"} << 0 << "";
        QTest::newRow("no-host") << QStringList{"scan"} << 2 << "quorvix scan: missing HOST argument";
        QTest::newRow("blank-host") << QStringList{"scan", " ", "7"} << 2
                                    << "quorvix scan: you must enter a host";
        QTest::newRow("unknown-option")
            << QStringList{"scan", "--fast", "127.0.0.1"} << 2 << "unknown option '--fast'";
        QTest::newRow("help-all") << QStringList{"scan", "--help-all"} << 2 << "unknown option '--help-all'";
        QTest::newRow("start-zero") << QStringList{"scan", "127.0.0.1", "0-10"} << 2
                                    << "port 0 is out of range (1-65535)";
        QTest::newRow("stop-too-high")
            << QStringList{"scan", "127.0.0.1", "1-65536"} << 2 << "port 65536 is out of range (1-65535)";
        QTest::newRow("backwards") << QStringList{"scan", "127.0.0.1", "100-50"} << 2
                                   << "port range 100-50 is backwards (did you mean 50-100?)";
        QTest::newRow("range-garbage")
            << QStringList{"scan", "127.0.0.1", "1-2-3"} << 2 << "'1-2-3' is not a port or a range of ports";
        QTest::newRow("ports-twice") << QStringList{"scan", "127.0.0.1", "7", "-p", "9"} << 2
                                     << "give the ports once";
        QTest::newRow("no-connections") << QStringList{"scan", "127.0.0.1", "7", "-c", "0"} << 2
                                        << "-c 0: must be a whole number from 1 to";
        QTest::newRow("timeout-negative")
            << QStringList{"scan", "127.0.0.1", "7", "--timeout=-1"} << 2 << "--timeout -1: not a duration";
        QTest::newRow("timeout-too-long") << QStringList{"scan", "127.0.0.1", "7", "--timeout", "600001"} << 2
                                          << "--timeout 600001: must be from 0 ms to 600000 ms";
        QTest::newRow("compare-missing")
            << QStringList{"scan", "127.0.0.1", "7", "--compare", "/nonexistent/x"} << 2 << "cannot read";
        // As ping and traceroute: a name that is not found is a usage error.
        QTest::newRow("unresolvable") << QStringList{"scan", "nosuch.qvx.test", "1-10"} << 2
                                      << "Host to scan 'nosuch.qvx.test' not found";
        QTest::newRow("one-open-port") << QStringList{"scan", "127.0.0.1", "7"} << 0 << "";
        QTest::newRow("list") << QStringList{"scan", "-p", "7,9,100-101", "127.0.0.1"} << 0 << "";
        QTest::newRow("nothing-open") << QStringList{"scan", "127.0.0.1", "100-110"} << 0 << "";
        // Nothing answered at all: no result.
        QTest::newRow("all-silent") << QStringList{"scan", "127.0.0.1", "200", "--timeout", "300ms"} << 1
                                    << "";
    }

    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, message);
        const TCliRun run = RunCli(arguments);
        QCOMPARE(run.Exit, exit);
        QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
        // Usage errors write nothing on standard output.
        if (exit == 2)
            QVERIFY(run.Out.isEmpty());
    }

    // Ctrl-C during a full scan: the engine stops, what was found is printed.
    void interruptKeepsFindings() {
        QProcess process;
        process.start(QStringLiteral(QVX_CLI), {"scan", "127.0.0.1", "1-65535", "--json"});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("\"port\":7,"), 30000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        TCliRun run;
        run.Out = out + process.readAllStandardOutput();
        QVERIFY(ParseJsonLines(run));
        const QJsonObject summary = run.Summary();
        QCOMPARE(summary.value("interrupted").toBool(), true);
        QVERIFY(summary.value("answered").toInt() < 65535);
        QVERIFY(Ports(summary.value("open").toArray()).count(7));
    }

    // One port opened and one closed between two scans.
    void compare() {
        QTemporaryDir dir;
        const QString earlier = dir.filePath("earlier.json");
        {
            Listener closing(150);
            QVERIFY(closing.Ok());
            const TCliRun first = RunCli({"scan", "127.0.0.1", "1-199", "-c", "64", "--json"});
            QCOMPARE(first.Exit, 0);
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(first.Out);
        }
        Listener opening(160);
        QVERIFY(opening.Ok());
        const TCliRun json =
            RunCli({"scan", "127.0.0.1", "1-199", "-c", "64", "--json", "--compare", earlier});
        QCOMPARE(json.Exit, 0);
        QCOMPARE(Ports(json.Summary().value("newly_open").toArray()), std::set<int>{160});
        QCOMPARE(Ports(json.Summary().value("no_longer_open").toArray()), std::set<int>{150});
        const QList<QJsonObject> changes = json.OfType("change");
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).value("change").toString(), QStringLiteral("newly_open"));
        QCOMPARE(changes.at(0).value("port").toInt(), 160);

        // A list is compared within the ports both scans tried.
        const TCliRun list =
            RunCli({"scan", "127.0.0.1", "-p", "150,160,250", "--json", "--compare", earlier});
        QCOMPARE(list.Exit, 0);
        QCOMPARE(Ports(list.Summary().value("newly_open").toArray()), std::set<int>{160});
        QCOMPARE(Ports(list.Summary().value("no_longer_open").toArray()), std::set<int>{150});
        QCOMPARE(list.Summary().value("ports").toString(), QStringLiteral("150,160,250"));

        const TCliRun human = RunCli({"scan", "127.0.0.1", "1-199", "-c", "64", "--compare", earlier});
        QCOMPARE(human.Exit, 0);
        QVERIFY(human.Out.contains("Newly open: 160\n"));
        QVERIFY(human.Out.contains("No longer open: 150\n"));
        // Another host's scan is not compared.
        const TCliRun other = RunCli({"scan", "localhost", "1-199", "--compare", earlier});
        QCOMPARE(other.Exit, 2);
    }
};

QTEST_GUILESS_MAIN(TstCliScan)
#include "tst_cliscan.moc"
