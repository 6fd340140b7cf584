#include "CliRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

// quorvix ipscan and monitor in the sweep network of
// tests/peers/peer-pingsweep.sh: 198.51.100.10, .20 ... .200 answer (named
// h10.qvx.test ... in the hosts file), every other address of the /24 stays
// silent; so do 2001:db8:51::10, ::20 ... ::200 in 2001:db8:51::/64. A host
// "goes down" when its address leaves the far namespace, "sw".

namespace {

QStringList LiveAddresses(int upTo = 200) {
    QStringList live;
    for (int i = 10; i <= upTo; i += 10)
        live << QStringLiteral("198.51.100.%1").arg(i);
    return live;
}

QString NameOf(const QString &address) {
    return QStringLiteral("h") + address.section(QLatin1Char('.'), 3) + QStringLiteral(".qvx.test");
}

QStringList Strings(const QJsonArray &array) {
    QStringList texts;
    for (const QJsonValue &value : array)
        texts << value.toString();
    return texts;
}

// Inside the far namespace, which tests/peers/peer-pingsweep.sh names by its
// /proc entry only.
bool SetAddress(const char *verb, const QString &address) {
    const QString far = qEnvironmentVariable("QVX_SWEEP_NETNS");
    return !far.isEmpty() &&
           QProcess::execute(QStringLiteral("nsenter"), {QStringLiteral("--net=") + far, "--", "ip", "addr",
                                                         verb, address + "/32", "dev", "lo"}) == 0;
}

// Takes a live address away from the far namespace, and gives it back at the
// end of the scope whatever happened.
class HostDown {
public:
    explicit HostDown(const QString &address) : m_address(address), m_down(SetAddress("del", address)) {}
    ~HostDown() { Up(); }
    bool Down() const { return m_down; }
    void Up() {
        if (m_down)
            m_down = !SetAddress("add", m_address);
    }

private:
    QString m_address;
    bool m_down;
};

// Reads the running program's output until `marker` has come `count` times.
bool ReadUntil(QProcess &process, QByteArray &out, const QByteArray &marker, int count) {
    QDeadlineTimer deadline(20000);
    while (out.count(marker) < count && !deadline.hasExpired()) {
        process.waitForReadyRead(int(deadline.remainingTime()));
        out += process.readAllStandardOutput();
        if (process.state() != QProcess::Running)
            break;
    }
    return out.count(marker) >= count;
}

} // namespace

class TstCliIPScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVX_REQUIRE_PEERS(InNamespace(), "the sweep network");
        QVERIFY(m_dir.isValid());
    }

    // The /24 at once: every live host, as found, then its name.
    void liveHostsBothForms() {
        const TCliRun json =
            RunCli({"ipscan", "198.51.100.0/24", "--threads", "254", "--lookups", "8", "--json"});
        QCOMPARE(json.Exit, 0);
        QStringList found;
        for (const QJsonObject &host : json.OfType("host"))
            found << host.value("address").toString();
        found.sort();
        QStringList live = LiveAddresses();
        live.sort();
        QCOMPARE(found, live);
        const QList<QJsonObject> names = json.OfType("name");
        QCOMPARE(names.size(), 20);
        for (const QJsonObject &name : names)
            QCOMPARE(name.value("name").toString(), NameOf(name.value("address").toString()));
        const QJsonObject summary = json.Summary();
        QCOMPARE(json.Objects.last(), summary);
        QCOMPARE(summary.value("probed").toInt(), 254);
        QCOMPARE(summary.value("live").toInt(), 20);
        const QJsonArray hosts = summary.value("hosts").toArray();
        QCOMPARE(hosts.size(), 20);
        // In address order, each with its name.
        for (int i = 0; i < hosts.size(); ++i) {
            QCOMPARE(hosts[i].toObject().value("address").toString(), LiveAddresses()[i]);
            QCOMPARE(hosts[i].toObject().value("name").toString(), NameOf(LiveAddresses()[i]));
        }
        QCOMPARE(summary.value("interrupted").toBool(), false);
        QVERIFY(json.Err.isEmpty());

        const TCliRun human = RunCli({"ipscan", "198.51.100.1-254", "--threads", "254"});
        QCOMPARE(human.Exit, 0);
        // Each live host with its round trip as it answered ("0.041 ms"),
        // then each name as its lookup ended.
        QStringList answered, named;
        for (const QByteArray &line : human.Out.split('\n'))
            if (line.startsWith("198.51.100.")) {
                const QStringList columns = QString::fromUtf8(line).simplified().split(QLatin1Char(' '));
                bool number = false;
                columns.value(1).toDouble(&number);
                if (columns.size() == 3 && number && columns[2] == QLatin1String("ms"))
                    answered << columns[0];
                else if (columns.size() == 2 && named.size() < answered.size())
                    named << columns[0] + QLatin1Char(' ') + columns[1];
                else
                    QFAIL(line.constData());
            }
        answered.sort();
        named.sort();
        QStringList expected;
        for (const QString &address : live)
            expected << address + QLatin1Char(' ') + NameOf(address);
        QCOMPARE(answered, live);
        QCOMPARE(named, expected);
        QVERIFY2(human.Out.contains("\n20 live of 254 addresses probed in "), human.Out.constData());

        // Without lookups the names stay unknown.
        const TCliRun bare = RunCli({"ipscan", "198.51.100.5-25", "--threads", "30", "--no-dns", "--json"});
        QCOMPARE(bare.Exit, 0);
        QCOMPARE(bare.OfType("name").size(), 0);
        QCOMPARE(bare.Summary().value("hosts").toArray().size(), 2);
        QVERIFY(bare.Summary().value("hosts").toArray()[0].toObject().value("name").isNull());
    }

    // IPv6 is swept by lists and ranges: a range of 255 addresses, a /120 and
    // an address beside an IPv4 block, the hosts in address order (IPv4 first)
    // with their names; a range above 65,536 addresses is refused in words.
    void ipv6RangesAndLists() {
        const TCliRun json =
            RunCli({"ipscan", "2001:db8:51::1-2001:db8:51::ff", "--threads", "254", "--json"});
        QCOMPARE(json.Exit, 0);
        QStringList expected;
        for (int i = 10; i <= 90; i += 10)
            expected << QStringLiteral("2001:db8:51::%1").arg(i);
        QStringList found;
        for (const QJsonValue &host : json.Summary().value("hosts").toArray()) {
            found << host.toObject().value("address").toString();
            QCOMPARE(host.toObject().value("name").toString(),
                     QStringLiteral("h") + found.last().section(QLatin1Char(':'), -1) +
                         QStringLiteral(".qvx.test"));
        }
        QCOMPARE(found, expected);
        QCOMPARE(json.Summary().value("probed").toInt(), 255);
        QCOMPARE(json.Summary().value("ranges").toArray(),
                 (QJsonArray{QJsonObject{{"first", "2001:db8:51::1"}, {"last", "2001:db8:51::ff"}}}));

        const TCliRun mixed = RunCli({"ipscan", "-n", "--json", "2001:db8:51::200", "2001:db8:51::100/120",
                                      "198.51.100.8/30", "2001:db8:51::150"});
        QCOMPARE(mixed.Exit, 0);
        QStringList hosts;
        for (const QJsonValue &host : mixed.Summary().value("hosts").toArray())
            hosts << host.toObject().value("address").toString();
        QStringList expectedHosts{"198.51.100.10"};
        for (int i = 100; i <= 200; i += 10)
            expectedHosts << QStringLiteral("2001:db8:51::%1").arg(i);
        QCOMPARE(hosts, expectedHosts);
        // The /120 holds ::150 already: swept once.
        QCOMPARE(mixed.Summary().value("addresses").toInt(), 2 + 256 + 1);

        VerifyExit(
            {"ipscan", "2001:db8:51::/64"}, 2,
            "quorvix ipscan: '2001:db8:51::/64': an IPv6 range may hold at most 65,536 addresses (a /112), "
            "and this one holds 2^64");
        VerifyExit({"ipscan", "2001:db8:51::-2001:db8:51::1:0"}, 2, "and this one holds 65,537");

        // -6: a name at its IPv6 address; each row says its family.
        const TCliRun six = RunCli({"ipscan", "-6", "-n", "--json", "h10.qvx.test", "h20.qvx.test"});
        QCOMPARE(six.Exit, 0);
        QStringList rows;
        for (const QJsonObject &host : six.OfType("host"))
            rows << host.value("address").toString() + QLatin1Char(' ') + host.value("family").toString();
        rows.sort();
        QCOMPARE(rows, (QStringList{"2001:db8:51::10 ipv6", "2001:db8:51::20 ipv6"}));
        const TCliRun monitor = RunCli({"monitor", "-6", "--rounds", "1", "--json", "h10.qvx.test"});
        QCOMPARE(monitor.Exit, 0);
        const QJsonObject host = monitor.Summary().value("hosts").toArray().first().toObject();
        QCOMPARE(host.value("address").toString(), QStringLiteral("2001:db8:51::10"));
        QCOMPARE(host.value("family").toString(), QStringLiteral("ipv6"));
        QCOMPARE(host.value("state").toString(), QStringLiteral("up"));
    }

    // The hosts of a link through ff02::1: each once (l3 answers twice), with
    // its link-local address, the global addresses it answers from and its
    // name, in both forms; an interface that is not there, and targets
    // beside --link, are usage errors.
    void linkHosts() {
        const TCliRun json = RunCli({"ipscan", "--link", "qlink0", "--json"});
        QCOMPARE(json.Exit, 0);
        const QList<QJsonObject> hosts = json.OfType("host");
        QCOMPARE(hosts.size(), 5);
        QStringList rows;
        for (const QJsonObject &host : hosts) {
            QVERIFY(host.value("address").toString().endsWith(QLatin1String("%qlink0")));
            rows << Strings(host.value("addresses").toArray()).join(QLatin1Char(' ')) + QLatin1Char('|') +
                        host.value("name").toString() + (host.value("self").toBool() ? "|self" : "");
        }
        rows.sort();
        QCOMPARE(rows, (QStringList{"2001:db8:77::1 2001:db8:78::1||self", "2001:db8:77::11|l1.qvx.test",
                                    "2001:db8:77::12 2001:db8:78::12|l2.qvx.test",
                                    "2001:db8:77::13|l3.qvx.test", "|"}));
        const QJsonObject summary = json.Summary();
        QCOMPARE(summary.value("link").toString(), QStringLiteral("qlink0"));
        QCOMPARE(summary.value("live").toInt(), 5);

        const TCliRun human = RunCli({"ipscan", "--link", "qlink0", "-n"});
        QCOMPARE(human.Exit, 0);
        const QString out = QString::fromUtf8(human.Out);
        QVERIFY2(out.contains(QRegularExpression(
                     "\nfe80::\\S+%qlink0 +[0-9.]+ ms +2001:db8:77::12 2001:db8:78::12\n")),
                 qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression("\n5 hosts on qlink0 in [0-9.]+ s\n")), qPrintable(out));

        VerifyExit({"ipscan", "--link", "nosuch0"}, 2, "No interface named 'nosuch0'");
        VerifyExit({"ipscan", "--link", "qlink0", "198.51.100.10"}, 2,
                   "--link finds the hosts of a link: give it no targets");
        VerifyExit({"ipscan"}, 2, "quorvix ipscan: missing TARGET... argument");
    }

    // .10 came up and .30 went away between two scans. The hosts the earlier
    // scan did not sweep (.70 to .90, .120 and up) did not come up.
    void compare() {
        const QString earlier = m_dir.filePath("earlier.json");
        {
            HostDown down(QStringLiteral("198.51.100.10"));
            QVERIFY(down.Down());
            const TCliRun first =
                RunCli({"ipscan", "198.51.100.1-60", "198.51.100.100-110", "--threads", "254", "--json"});
            QCOMPARE(first.Exit, 0);
            QCOMPARE(first.Summary().value("live").toInt(), 7);
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(first.Out);
        }
        HostDown down(QStringLiteral("198.51.100.30"));
        QVERIFY(down.Down());
        const TCliRun json = RunCli(
            {"ipscan", "198.51.100.1-254", "--threads", "254", "--no-dns", "--json", "--compare", earlier});
        QCOMPARE(json.Exit, 0);
        QCOMPARE(Strings(json.Summary().value("came_up").toArray()), QStringList{"198.51.100.10"});
        QCOMPARE(Strings(json.Summary().value("went_away").toArray()), QStringList{"198.51.100.30"});
        const QList<QJsonObject> changes = json.OfType("change");
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes[0].value("change").toString(), QStringLiteral("came_up"));
        QCOMPARE(changes[1].value("address").toString(), QStringLiteral("198.51.100.30"));

        const TCliRun human = RunCli({"ipscan", "198.51.100.1-50", "--threads", "60", "--compare", earlier});
        QCOMPARE(human.Exit, 0);
        QVERIFY2(human.Out.contains("\nCame up: 198.51.100.10\nWent away: 198.51.100.30\n"),
                 human.Out.constData());
    }

    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        const QString portScan = m_dir.filePath("portscan.json");
        const QString stopped = m_dir.filePath("stopped.json");
        {
            QFile file(stopped);
            if (file.open(QIODevice::WriteOnly))
                file.write(R"({"type":"summary","command":"ipscan","ranges":[],"interrupted":true})");
        }
        {
            QFile file(portScan);
            if (file.open(QIODevice::WriteOnly))
                file.write(R"({"type":"summary","command":"scan","host":"127.0.0.1"})");
        }
        // clang-format off
        QTest::newRow("ipscan-help")     << QStringList{"ipscan", "--help"} << 0 << "";
        QTest::newRow("ipscan-no-range") << QStringList{"ipscan"} << 2 << "quorvix ipscan: missing TARGET... argument";
        QTest::newRow("backwards")       << QStringList{"ipscan", "198.51.100.1", "198.51.100.20-10"} << 2
                                         << "'198.51.100.20-10': the range is backwards";
        QTest::newRow("not-found")       << QStringList{"ipscan", "198.51.100.10", "nowhere.qvx.test"} << 2
                                         << "Host 'nowhere.qvx.test' not found";
        QTest::newRow("too-many")        << QStringList{"ipscan", "198.51.0.0/15"} << 2
                                         << "131070 addresses to sweep, more than 65536 (raise --max-addresses";
        QTest::newRow("bad-block")       << QStringList{"ipscan", "198.51.100.0/33"} << 2
                                         << "'198.51.100.0/33': the prefix length must be from 0 to 32";
        // The tab's words for its numbers, after the option as written.
        QTest::newRow("size")            << QStringList{"ipscan", "198.51.100.10", "-s", "65508"} << 2
                                         << "-s 65508: Size (bytes) must be a whole number from 0 to 65507";
        QTest::newRow("timeout")         << QStringList{"ipscan", "198.51.100.10", "--timeout", "0"} << 2
                                         << "--timeout 0: must be from 1 ms to 2147483647 ms";
        QTest::newRow("threads")         << QStringList{"ipscan", "198.51.100.10", "--threads", "1025"} << 2
                                         << "--threads 1025: Simultaneous ping threads must be a whole number from 0 to 1024";
        QTest::newRow("lookups")         << QStringList{"ipscan", "198.51.100.10", "--lookups", "x"} << 2
                                         << "--lookups x: Simultaneous DNS lookups must be a whole number from 0 to 255";
        QTest::newRow("compare-scan")    << QStringList{"ipscan", "198.51.100.10", "--compare", portScan} << 2
                                         << "holds no ipscan summary";
        QTest::newRow("compare-stopped") << QStringList{"ipscan", "198.51.100.10", "--compare", stopped} << 2
                                         << "is an interrupted IP scan";
        QTest::newRow("nothing-answers") << QStringList{"ipscan", "198.51.100.11-13", "--timeout", "100", "--threads", "2"} << 1 << "";
        QTest::newRow("monitor-no-host") << QStringList{"monitor", "--rounds", "1"} << 2
                                         << "quorvix monitor: you must enter a host, or --file";
        QTest::newRow("monitor-file")    << QStringList{"monitor", "--file", "/nonexistent/hosts"} << 2 << "cannot read";
        QTest::newRow("monitor-ttl")     << QStringList{"monitor", "198.51.100.10", "--ttl", "0"} << 2
                                         << "--ttl 0: TTL must be a whole number from 1 to 255";
        QTest::newRow("monitor-rounds")  << QStringList{"monitor", "198.51.100.10", "--rounds", "-1"} << 2
                                         << "--rounds -1: Number of Repeat must be a whole number from 0 to 2147483647";
        QTest::newRow("monitor-delay")   << QStringList{"monitor", "198.51.100.10", "--delay", "1.5"} << 2
                                         << "--delay 1.5: the time between rounds is a whole number of seconds";
        QTest::newRow("monitor-alert")   << QStringList{"monitor", "198.51.100.10", "--alert-after", "-2"} << 2
                                         << "--alert-after -2: If timeout X times must be a whole number from 0 to 2147483647";
        QTest::newRow("monitor-exec-alone") << QStringList{"monitor", "198.51.100.10", "--exec", "true"} << 2
                                         << "--exec runs at an alert: give --alert-after N too";
        QTest::newRow("monitor-exec-none") << QStringList{"monitor", "198.51.100.10", "--alert-after", "1", "--exec", "qvx-no-such-program"} << 2
                                         << "--exec: qvx-no-such-program: no such program";
        QTest::newRow("monitor-exec-empty") << QStringList{"monitor", "198.51.100.10", "--alert-after", "1", "--exec", " "} << 2
                                         << "--exec: the command is empty";
        QTest::newRow("monitor-all-up")  << QStringList{"monitor", "198.51.100.10", "198.51.100.20", "--rounds", "1"} << 0 << "";
        QTest::newRow("monitor-silent")  << QStringList{"monitor", "198.51.100.10", "198.51.100.11", "--rounds", "1", "--timeout", "100"} << 1 << "";
        // clang-format on
    }

    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, message);
        VerifyExit(arguments, exit, message);
    }

    // Targets of every kind: a name, a CIDR block's host addresses, a range
    // from a file (with a comment); hosts are printed as they answer.
    void targetsOfEveryKind() {
        const QString targets = m_dir.filePath("targets.txt");
        QFile file(targets);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("198.51.100.28-31 # three silent, one live\n\n");
        file.close();
        const TCliRun run =
            RunCli({"ipscan", "-n", "--json", "h10.qvx.test", "198.51.100.16/29", "-f", targets});
        QCOMPARE(run.Exit, 0);
        QCOMPARE(run.Summary().value("addresses").toInt(), 1 + 6 + 4);
        QStringList hosts;
        for (const QJsonValue &host : run.Summary().value("hosts").toArray())
            hosts << host.toObject().value("address").toString();
        QCOMPARE(hosts, (QStringList{"198.51.100.10", "198.51.100.20", "198.51.100.30"}));
        QVERIFY(run.OfType("host").value(0).value("time_ms").isDouble());

        // A live host shows before the sweep ends: one echo at a time, 1 s each.
        const TCliRun slow = RunCliInterrupted(
            {"ipscan", "-n", "--threads", "0", "-W", "1", "198.51.100.10-20"}, "198.51.100.10 ");
        QCOMPARE(slow.Exit, 130);
        QVERIFY2(slow.Out.contains("1 live of "), slow.Out.constData());
    }

    // Ctrl-C mid-sweep: no further address, what was found is printed.
    void interruptSweep() {
        const TCliRun run = RunCliInterrupted({"ipscan", "198.51.100.1-254", "--timeout", "200", "--json"},
                                              R"("address":"198.51.100.10")");
        QCOMPARE(run.Exit, 130);
        const QJsonObject summary = run.Summary();
        QCOMPARE(summary.value("interrupted").toBool(), true);
        QVERIFY(summary.value("probed").toInt() < 254);
        QCOMPARE(summary.value("hosts").toArray().first().toObject().value("address").toString(),
                 QStringLiteral("198.51.100.10"));
    }

    // Three rounds: a host goes down in the second and answers again in the
    // third; an alert after its first timeout with the IP monitor's text.
    void monitorHostGoesDown() {
        QProcess process;
        process.start(QStringLiteral(QVX_CLI),
                      {"monitor", "198.51.100.10", "198.51.100.30", "--rounds", "3", "--delay", "2",
                       "--timeout", "200", "--alert-after", "1", "--json"});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        QVERIFY(ReadUntil(process, out, R"("type":"round")", 1));
        HostDown down(QStringLiteral("198.51.100.10"));
        QVERIFY(down.Down());
        QVERIFY(ReadUntil(process, out, R"("type":"round")", 2));
        down.Up();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        TCliRun run;
        run.Out = out + process.readAllStandardOutput();
        QVERIFY(ParseJsonLines(run));

        QStringList changes;
        for (const QJsonObject &change : run.OfType("change"))
            changes << QStringLiteral("%1 %2 %3 %4")
                           .arg(change.value("round").toInt())
                           .arg(change.value("host").toString(), change.value("state").toString())
                           .arg(change.value("timeouts").toInt());
        QCOMPARE(changes, (QStringList{"1 198.51.100.10 up 0", "1 198.51.100.30 up 0",
                                       "2 198.51.100.10 down 1", "3 198.51.100.10 up 0"}));
        QCOMPARE(run.OfType("change")[2].value("previous").toString(), QStringLiteral("up"));
        const QList<QJsonObject> alerts = run.OfType("alert");
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0].value("round").toInt(), 2);
        QCOMPARE(alerts[0].value("text").toString(),
                 QStringLiteral(
                     "198.51.100.10 [198.51.100.10] Is unreacheable since 2 seconds (1 Pings where sended)"));
        QCOMPARE(run.OfType("round").size(), 3);
        QCOMPARE(run.Summary().value("rounds").toInt(), 3);
        QCOMPARE(run.Summary().value("up").toInt(), 2);
    }

    void monitorExec_data() {
        QTest::addColumn<QString>("command"); // %1: a script that records its arguments
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<QString>("error");
        const QString text = QStringLiteral(
            "198.51.100.20 [198.51.100.20] Is unreacheable since 1 seconds (1 Pings where sended)");
        // clang-format off
        QTest::newRow("records") << "%1 --tag \"IP Monitor\"" << QStringList{"--tag", "IP Monitor", text} << "";
        QTest::newRow("fails")   << "false" << QStringList{} << "quorvix monitor: --exec: false exited with status 1\n";
        // clang-format on
    }

    // A host goes down in the second of two rounds: its alert runs the
    // command of --exec with the text as its last argument (the summary waits
    // for it); a command that fails is named on standard error and changes
    // nothing else.
    void monitorExec() {
        QFETCH(QString, command);
        QFETCH(QStringList, recorded);
        QFETCH(QString, error);
        const QString recorder = m_dir.filePath("record");
        const QString runs = m_dir.filePath("runs");
        QVERIFY(QDir(runs).removeRecursively() && QDir().mkpath(runs));
        QFile script(recorder);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nsleep 0.3\nprintf '%s\\n' \"$@\" > " + runs + "/$$\n").toUtf8());
        script.close();
        QVERIFY(
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QProcess process;
        process.start(QStringLiteral(QVX_CLI),
                      {"monitor", "198.51.100.10", "198.51.100.20", "--rounds", "2", "--delay", "1",
                       "--timeout", "200", "--alert-after", "1", "--exec", command.arg(recorder), "--json"});
        QVERIFY(process.waitForStarted());
        QByteArray out;
        QVERIFY(ReadUntil(process, out, R"("type":"round")", 1));
        HostDown down(QStringLiteral("198.51.100.20"));
        QVERIFY(down.Down());
        QVERIFY(process.waitForFinished(20000));
        down.Up();
        QCOMPARE(process.exitCode(), 1);
        TCliRun run;
        run.Out = out + process.readAllStandardOutput();
        QVERIFY(ParseJsonLines(run));
        QCOMPARE(run.OfType("alert").size(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), error);
        const QStringList files = QDir(runs).entryList(QDir::Files);
        QCOMPARE(files.size(), recorded.isEmpty() ? 0 : 1);
        if (recorded.isEmpty())
            return;
        QCOMPARE(recorded.last(), run.OfType("alert").first().value("text").toString());
        QFile file(QDir(runs).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), recorded);
    }

    // Ctrl-C ends the minute's pause between rounds at once.
    void monitorInterruptedPause() {
        QElapsedTimer took;
        took.start();
        const TCliRun run = RunCliInterrupted({"monitor", "198.51.100.10", "--json"}, R"("type":"round")");
        QCOMPARE(run.Exit, 130);
        QVERIFY(took.elapsed() < 20000);
        QCOMPARE(run.Summary().value("rounds").toInt(), 1);
        QCOMPARE(run.Summary().value("interrupted").toBool(), true);
    }

    // The human form: one line per change, then the rounds' outcome.
    void monitorHuman() {
        const QString hosts = m_dir.filePath("hosts.txt");
        QFile file(hosts);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# watched\nnowhere.qvx.test\n\n");
        file.close();
        const TCliRun run =
            RunCli({"monitor", "h20.qvx.test", "--file", hosts, "--rounds", "2", "--delay", "0"});
        QCOMPARE(run.Exit, 1);
        const QList<QByteArray> lines = run.Out.split('\n');
        QCOMPARE(lines.size(), 5); // header, two changes, outcome, end of output
        // Each change stamped with the time (RFC 3339, UTC).
        const QString stamp =
            QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z ");
        QVERIFY2(
            QRegularExpression(stamp + QStringLiteral("1 h20\\.qvx\\.test 198\\.51\\.100\\.20 up [0-9]+ ms$"))
                .match(QString::fromUtf8(lines[1].simplified()))
                .hasMatch(),
            lines[1].constData());
        QVERIFY2(QRegularExpression(
                     stamp + QStringLiteral(
                                 "1 nowhere\\.qvx\\.test not_found Host 'nowhere\\.qvx\\.test' not found$"))
                     .match(QString::fromUtf8(lines[2].simplified()))
                     .hasMatch(),
                 lines[2].constData());
        QCOMPARE(lines[3], QByteArray("2 rounds over 2 hosts: 1 up, 0 down, 1 not found"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstCliIPScan)
#include "tst_cliipscan.moc"
