#include "CliRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>

// quorvix ping and trace in the routed network of tests/peers/peer-icmpnet.sh,
// ICMP datagram sockets open (peer-pinggroup.sh), as on a Debian desktop. Hops
// from here: r1 192.0.2.2 (r1.qvx.test), r2 192.0.2.6 (r2.qvx.test), then
// 203.0.113.1 (b.qvx.test); r2 drops the second of every three echoes to
// 203.0.113.9 (so each run below sends it a multiple of three), nobody answers
// 203.0.113.4, the second hop to 203.0.113.3 is silent, and 203.0.113.129
// answers the first echo of each socket 400 ms late and no other.

namespace {

QList<QJsonObject> Hops(const TCliRun &run) {
    return run.OfType(QStringLiteral("hop"));
}

// Every line of `out` matches one of the patterns in order (other lines between).
bool MatchesInOrder(const QString &out, const QStringList &patterns) {
    qsizetype from = 0;
    for (const QString &pattern : patterns) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                               QRegularExpression::MultilineOption)
                .match(out, from);
        if (!match.hasMatch())
            return false;
        from = match.capturedEnd();
    }
    return true;
}

// A round trip on this network: milliseconds with microseconds, above 0, below 50.
bool QuickTime(const QJsonValue &value) {
    return value.isDouble() && value.toDouble() > 0 && value.toDouble() < 50;
}

// A time as ping shows it ("0.058", "4.16"): on a loaded machine a hop may answer in milliseconds.
const QString Ms = QStringLiteral("[0-9]+(?:\\.[0-9]+)?");

QStringList Column(const QList<QJsonObject> &objects, const char *key) {
    QStringList values;
    for (const QJsonObject &object : objects)
        values << (object.value(QLatin1String(key)).isNull()
                       ? QStringLiteral("null")
                       : object.value(QLatin1String(key)).toVariant().toString());
    return values;
}

} // namespace

class TstCliIcmp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QFile range(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
        const bool open = range.open(QIODevice::ReadOnly) && range.readAll().simplified() == "0 2147483647";
        QVX_REQUIRE_PEERS(InNamespace() && open, "the ICMP test network");
    }

    // Three echoes, the second dropped on the way: a line per echo and the
    // summary, in both forms.
    void pingEchoesAndSummary() {
        const TCliRun json = RunCli({"ping", "203.0.113.9", "-c", "3", "-i", "0.1", "--json"});
        QCOMPARE(json.Exit, 0);
        const QList<QJsonObject> echoes = json.OfType("echo");
        QCOMPARE(Column(echoes, "seq"), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(echoes, "replied"), (QStringList{"true", "false", "true"}));
        QVERIFY(QuickTime(echoes.value(0).value("time_ms")));
        QVERIFY(echoes.value(1).value("time_ms").isNull());
        QVERIFY(QuickTime(echoes.value(2).value("time_ms")));
        QCOMPARE(Column(echoes, "icmp_type"), (QStringList{"0", "null", "0"}));
        QCOMPARE(Column(echoes, "icmp_code"), (QStringList{"0", "null", "0"}));
        QCOMPARE(Column(echoes, "status"), (QStringList{"No error", "Request timed out", "No error"}));
        QCOMPARE(Column(echoes, "bytes"), (QStringList{"56", "0", "56"}));
        QCOMPARE(Column(echoes, "ttl"), (QStringList{"64", "64", "64"}));
        const QJsonObject summary = json.Summary();
        QCOMPARE(summary.value("address").toString(), QStringLiteral("203.0.113.9"));
        QCOMPARE(summary.value("sent").toInt(), 3);
        QCOMPARE(summary.value("received").toInt(), 2);
        QCOMPARE(summary.value("loss_percent").toDouble(), 33.33);
        QVERIFY(QuickTime(summary.value("min_ms")));
        QVERIFY(QuickTime(summary.value("max_ms")));
        QVERIFY(summary.value("min_ms").toDouble() <= summary.value("max_ms").toDouble());
        QCOMPARE(summary.value("interrupted").toBool(), false);

        const TCliRun human = RunCli({"ping", "203.0.113.9", "-c", "3", "-i", "100ms"});
        QCOMPARE(human.Exit, 0);
        const QString out = QString::fromUtf8(human.Out);
        QVERIFY2(MatchesInOrder(out, {"NB     ADDRESS         BYTES  TIME       TTL  STATUS",
                                      "1      203\\.0\\.113\\.9     56     " + Ms + " ms +64   No error",
                                      "2      203\\.0\\.113\\.9     0      Timeout    64   Request timed out",
                                      "3      203\\.0\\.113\\.9     56     " + Ms + " ms +64   No error",
                                      "203\\.0\\.113\\.9: 3 sent, 2 received, 1 lost \\(33\\.33%\\)",
                                      "Round trip: min " + Ms + " ms, mean " + Ms + " ms, max " + Ms +
                                          " ms, standard deviation " + Ms + " ms"}),
                 qPrintable(out));
    }

    // A name, the settings carried into every echo, the pause between echoes,
    // and a time that is not zero (the late answer).
    void pingSettingsAndTimes() {
        QElapsedTimer clock;
        clock.start();
        const TCliRun run = RunCli({"ping", "b.qvx.test", "--count", "2", "--size", "10", "--ttl", "7",
                                    "--interval", "300", "--json"});
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(run.Exit, 0);
        QCOMPARE(run.Summary().value("address").toString(), QStringLiteral("203.0.113.1"));
        QCOMPARE(Column(run.OfType("echo"), "address"), (QStringList{"203.0.113.1", "203.0.113.1"}));
        QCOMPARE(Column(run.OfType("echo"), "bytes"), (QStringList{"10", "10"}));
        QCOMPARE(Column(run.OfType("echo"), "ttl"), (QStringList{"7", "7"}));

        const TCliRun late = RunCli({"ping", "203.0.113.129", "--count", "2", "--timeout", "1500", "--json"});
        QCOMPARE(late.Exit, 0);
        const double time = late.OfType("echo").value(0).value("time_ms").toDouble();
        QVERIFY2(time >= 400 && time < 1500, qPrintable(QString::number(time)));
        const QJsonObject summary = late.Summary();
        QCOMPARE(summary.value("loss_percent").toDouble(), 50.0);
        QCOMPARE(summary.value("min_ms").toDouble(), time);
        QCOMPARE(summary.value("max_ms").toDouble(), time);
        QCOMPARE(summary.value("mean_ms").toDouble(), time);
        QCOMPARE(summary.value("stddev_ms").toDouble(), 0.0);
    }

    // Nothing answers: every echo lost, no times, status 1, in both forms.
    void pingNoAnswer() {
        const TCliRun json = RunCli({"ping", "203.0.113.4", "--count", "2", "--timeout", "200", "--json"});
        QCOMPARE(json.Exit, 1);
        QCOMPARE(Column(json.OfType("echo"), "status"),
                 (QStringList{"Request timed out", "Request timed out"}));
        const QJsonObject summary = json.Summary();
        QCOMPARE(summary.value("received").toInt(), 0);
        QCOMPARE(summary.value("loss_percent").toDouble(), 100.0);
        QVERIFY(summary.value("min_ms").isNull());
        QVERIFY(summary.value("stddev_ms").isNull());
        QCOMPARE(summary.value("exit").toInt(), 1);

        // A router's report: a loss, with its ICMP type and code.
        const TCliRun unreachable = RunCli({"ping", "203.0.113.2", "-c", "1", "-W", "0.2", "--json"});
        QCOMPARE(unreachable.Exit, 1);
        QCOMPARE(Column(unreachable.OfType("echo"), "from"), QStringList{"192.0.2.6"});
        QCOMPARE(Column(unreachable.OfType("echo"), "icmp_type"), QStringList{"3"});
        QCOMPARE(Column(unreachable.OfType("echo"), "icmp_code"), QStringList{"1"});

        const TCliRun human = RunCli({"ping", "203.0.113.2", "--count", "1", "--timeout", "200"});
        QCOMPARE(human.Exit, 1);
        const QString out = QString::fromUtf8(human.Out);
        QVERIFY2(out.contains("Destination host unreachable (from 192.0.2.6)\n"), qPrintable(out));
        QVERIFY2(out.contains("203.0.113.2: 1 sent, 0 received, 1 lost (100.00%)\n"), qPrintable(out));
        QVERIFY(!out.contains("Round trip"));
    }

    // Three hops, three probes each, the second probe to the last hop dropped:
    // names, loss and times per hop, in both forms.
    void traceThreeProbesPerHop() {
        const TCliRun json = RunCli({"trace", "203.0.113.9", "--json"});
        QCOMPARE(json.Exit, 0);
        const QList<QJsonObject> hops = Hops(json);
        QCOMPARE(Column(hops, "hop"), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(hops, "address"), (QStringList{"192.0.2.2", "192.0.2.6", "203.0.113.9"}));
        QCOMPARE(Column(hops, "name"), (QStringList{"r1.qvx.test", "r2.qvx.test", "null"}));
        QCOMPARE(Column(hops, "sent"), (QStringList{"3", "3", "3"}));
        QCOMPARE(Column(hops, "received"), (QStringList{"3", "3", "2"}));
        QCOMPARE(Column(hops, "loss_percent"), (QStringList{"0", "0", "33.33"}));
        for (const QJsonObject &hop : hops)
            QVERIFY(QuickTime(hop.value("min_ms")) && QuickTime(hop.value("max_ms")));
        QCOMPARE(Column(hops, "mark"), (QStringList{"null", "null", "null"}));
        QCOMPARE(Column({hops.value(0).value("probes").toArray().first().toObject()}, "icmp_type"),
                 (QStringList{"11"}));
        QCOMPARE(Column(hops, "message"),
                 (QStringList{"TTL expired in transit", "TTL expired in transit", "No error"}));
        QCOMPARE(Column(hops, "reached"), (QStringList{"false", "false", "true"}));
        const QJsonArray last = hops.value(2).value("probes").toArray();
        QCOMPARE(last.size(), 3);
        QVERIFY(last.at(1).toObject().value("time_ms").isNull());
        QCOMPARE(last.at(1).toObject().value("message").toString(), QStringLiteral("Request timed out"));
        const QJsonObject summary = json.Summary();
        QCOMPARE(summary.value("hops").toInt(), 3);
        QCOMPARE(summary.value("reached").toBool(), true);
        QCOMPARE(summary.value("status").toString(), QStringLiteral("Host reached..."));

        const TCliRun human = RunCli({"trace", "-q", "3", "203.0.113.9"});
        QCOMPARE(human.Exit, 0);
        const QString out = QString::fromUtf8(human.Out);
        const QString times = Ms + " +" + Ms + " +" + Ms + " +" + Ms + " +";
        // clang-format off
        QVERIFY2(MatchesInOrder(out, {
                 "HOP  ADDRESS         NAME                           LOSS     MIN ms  MEAN ms  MAX ms  SD ms   MESSAGE",
                 "1    192\\.0\\.2\\.2       r1\\.qvx\\.test                    0\\.00%    " + times + "TTL expired in transit",
                 "2    192\\.0\\.2\\.6       r2\\.qvx\\.test                    0\\.00%    " + times + "TTL expired in transit",
                 "3    203\\.0\\.113\\.9                                    33\\.33%   " + times + "No error",
                 "203\\.0\\.113\\.9 reached in 3 hops"}),
                 qPrintable(out));
        // clang-format on
    }

    // One probe per hop, as the tab: a silent hop, the host reached by name.
    void traceSilentHop() {
        const TCliRun human = RunCli({"trace", "203.0.113.3", "-q", "1", "--timeout", "1000"});
        QCOMPARE(human.Exit, 0);
        const QString out = QString::fromUtf8(human.Out);
        // clang-format off
        QVERIFY2(MatchesInOrder(out, {
                 "HOP  ADDRESS         NAME                           TIME       MESSAGE",
                 "1    192\\.0\\.2\\.2       r1\\.qvx\\.test                    " + Ms + " ms +TTL expired in transit",
                 "2    \\*                                              Timeout    Request timed out",
                 "3    203\\.0\\.113\\.3                                    " + Ms + " ms +No error"}),
                 qPrintable(out));
        // clang-format on
    }

    // A router reports the host unreachable: the trace stops there with
    // traceroute's mark, as traceroute does, instead of probing to the last hop.
    void traceStopsAtUnreachable() {
        const TCliRun json = RunCli({"trace", "-n", "-q", "2", "-w", "0.2", "203.0.113.2", "--json"});
        QCOMPARE(json.Exit, 1);
        const QList<QJsonObject> hops = Hops(json);
        // r2 forwards no further: at TTL 3 it reports the host unreachable.
        QCOMPARE(Column(hops, "address"), (QStringList{"192.0.2.2", "192.0.2.6", "192.0.2.6"}));
        QCOMPARE(Column(hops, "mark"), (QStringList{"null", "null", "!H"}));
        QCOMPARE(Column(hops, "message"), (QStringList{"TTL expired in transit", "TTL expired in transit",
                                                       "Destination host unreachable"}));
        const QJsonObject probe = hops.value(2).value("probes").toArray().first().toObject();
        QCOMPARE(probe.value("icmp_type").toInt(), 3);
        QCOMPARE(probe.value("icmp_code").toInt(), 1);
        QCOMPARE(json.Summary().value("unreachable").toString(), QStringLiteral("!H"));
        QCOMPARE(json.Summary().value("hops").toInt(), 3);
        QCOMPARE(json.Summary().value("status").toString(), QStringLiteral("Destination host unreachable"));

        const TCliRun human = RunCli({"trace", "-n", "-q", "1", "-w", "0.2", "203.0.113.2"});
        QCOMPARE(human.Exit, 1);
        const QString out = QString::fromUtf8(human.Out);
        QVERIFY2(MatchesInOrder(out, {"3    192\\.0\\.2\\.6 .* Destination host unreachable !H",
                                      "203\\.0\\.113\\.2 not reached in 3 hops, unreachable !H"}),
                 qPrintable(out));
    }

    // IPv6 hosts, by address and by a name with an IPv6 address only: ICMPv6
    // echoes (type 129 back), its largest payload, the hops of a trace by
    // their IPv6 addresses and names, and traceroute's mark for an ICMPv6
    // address unreachable (type 1 code 3).
    void ipv6EchoesAndTrace() {
        const TCliRun ping = RunCli({"ping", "2001:db8:113::9", "-c", "3", "-i", "0.1", "--json"});
        QCOMPARE(ping.Exit, 0);
        const QList<QJsonObject> echoes = ping.OfType("echo");
        QCOMPARE(Column(echoes, "replied"), (QStringList{"true", "false", "true"}));
        QCOMPARE(Column(echoes, "icmp_type"), (QStringList{"129", "null", "129"}));
        QCOMPARE(Column(echoes, "address"), QStringList(3, "2001:db8:113::9"));
        QCOMPARE(ping.Summary().value("loss_percent").toDouble(), 33.33);

        const TCliRun named = RunCli({"ping", "b6.qvx.test", "-c", "1", "--json"});
        QCOMPARE(named.Exit, 0);
        QCOMPARE(named.Summary().value("address").toString(), QStringLiteral("2001:db8:116::1"));
        const TCliRun largest = RunCli({"ping", "2001:db8:113::1", "-c", "1", "-s", "65527", "--json"});
        QCOMPARE(largest.Exit, 0);
        QCOMPARE(Column(largest.OfType("echo"), "bytes"), QStringList{"65527"});
        const TCliRun tooBig = RunCli({"ping", "2001:db8:113::1", "-s", "65528"});
        QCOMPARE(tooBig.Exit, 2);
        QVERIFY2(tooBig.Err.contains("65527"), tooBig.Err.constData());

        const TCliRun trace = RunCli({"trace", "-q", "1", "2001:db8:113::1", "--json"});
        QCOMPARE(trace.Exit, 0);
        QCOMPARE(Column(Hops(trace), "address"),
                 (QStringList{"2001:db8:1::2", "2001:db8:2::2", "2001:db8:113::1"}));
        QCOMPARE(Column(Hops(trace), "name"), (QStringList{"r1.qvx.test", "r2.qvx.test", "b.qvx.test"}));

        const TCliRun unreachable =
            RunCli({"trace", "-n", "-q", "1", "-w", "0.2", "2001:db8:113::2", "--json"});
        QCOMPARE(unreachable.Exit, 1);
        QCOMPARE(Column(Hops(unreachable), "mark"), (QStringList{"null", "null", "!H"}));
        const QJsonObject probe = Hops(unreachable).value(2).value("probes").toArray().first().toObject();
        QCOMPARE(probe.value("icmp_type").toInt(), 1);
        QCOMPARE(probe.value("icmp_code").toInt(), 3);
        QCOMPARE(unreachable.Summary().value("unreachable").toString(), QStringLiteral("!H"));
    }

    // -4 / -6 with a name of both families, and one with an IPv6 address
    // only: the family asked for, said in every JSON row; the IPv6 size limit
    // with -6.
    void forcedFamily() {
        const TCliRun six = RunCli({"ping", "-6", "b.qvx.test", "-c", "1", "-s", "65527", "--json"});
        QCOMPARE(six.Exit, 0);
        QCOMPARE(six.Summary().value("address").toString(), QStringLiteral("2001:db8:113::1"));
        QCOMPARE(six.Summary().value("family").toString(), QStringLiteral("ipv6"));
        QCOMPARE(Column(six.OfType("echo"), "family"), QStringList{"ipv6"});
        const TCliRun four = RunCli({"ping", "b.qvx.test", "-c", "1", "--json"});
        QCOMPARE(four.Summary().value("family").toString(), QStringLiteral("ipv4"));
        VerifyExit({"ping", "-4", "b6.qvx.test", "-c", "1"}, 2,
                   "Host to Ping 'b6.qvx.test' not found (IPv4 addresses only, -4)");

        const TCliRun trace = RunCli({"trace", "-6", "-q", "1", "b.qvx.test", "--json"});
        QCOMPARE(trace.Exit, 0);
        QCOMPARE(Column(Hops(trace), "family"), QStringList(3, "ipv6"));
        QCOMPARE(Column(Hops(trace), "address"),
                 (QStringList{"2001:db8:1::2", "2001:db8:2::2", "2001:db8:113::1"}));
        QCOMPARE(trace.Summary().value("family").toString(), QStringLiteral("ipv6"));
    }

    // Without names, and a time that is not zero: the late answer to the
    // first probe that reaches 203.0.113.129; the second gets none.
    void traceTimesWithoutNames() {
        const TCliRun json =
            RunCli({"trace", "203.0.113.129", "--count", "2", "--timeout", "1500", "--no-dns", "--json"});
        QCOMPARE(json.Exit, 0);
        const QList<QJsonObject> hops = Hops(json);
        QCOMPARE(Column(hops, "name"), (QStringList{"null", "null", "null"}));
        const QJsonObject last = hops.value(2);
        const double time = last.value("min_ms").toDouble();
        QVERIFY2(time >= 400 && time < 1500, qPrintable(QString::number(time)));
        QCOMPARE(last.value("max_ms").toDouble(), time);
        QCOMPARE(last.value("loss_percent").toDouble(), 50.0);
        QCOMPARE(json.Summary().value("names").toBool(), false);
    }

    void badInput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        const QString retry = QStringLiteral("\nTry 'quorvix ping --help'.");
        // clang-format off
        QTest::newRow("ping-no-host")       << QStringList{"ping"} << 2 << "quorvix ping: missing HOST argument" + retry;
        QTest::newRow("ping-two-hosts")     << QStringList{"ping", "203.0.113.1", "203.0.113.9"} << 2
                                            << "quorvix ping: unexpected argument '203.0.113.9'" + retry;
        QTest::newRow("ping-blank-host")    << QStringList{"ping", " "} << 2 << "quorvix ping: you must enter a host";
        QTest::newRow("ping-unknown-option") << QStringList{"ping", "203.0.113.1", "--flood"} << 2
                                            << "quorvix ping: unknown option '--flood'" + retry;
        QTest::newRow("ping-size-too-big")  << QStringList{"ping", "203.0.113.1", "-s", "65508"} << 2
                                            << "-s 65508: Size (bytes) must be a whole number from 0 to 65507";
        QTest::newRow("ping-timeout-zero")  << QStringList{"ping", "203.0.113.1", "--timeout", "0"} << 2
                                            << "--timeout 0: must be from 1 ms to 2147483647 ms";
        QTest::newRow("ping-count-word")    << QStringList{"ping", "203.0.113.1", "--count", "ten"} << 2
                                            << "--count ten: Number of ping to do must be a whole number from 1 to 2147483647";
        QTest::newRow("ping-ttl-256")       << QStringList{"ping", "203.0.113.1", "-t", "256"} << 2
                                            << "-t 256: TTL must be a whole number from 1 to 255";
        QTest::newRow("ping-interval-negative") << QStringList{"ping", "203.0.113.1", "--interval", "-5"} << 2
                                            << "--interval -5: not a duration (a number of milliseconds";
        QTest::newRow("trace-max-hops-zero") << QStringList{"trace", "203.0.113.1", "-m", "0"} << 2
                                            << "-m 0: Maximum number of hops must be a whole number from 1 to 255";
        QTest::newRow("trace-count-1001")   << QStringList{"trace", "203.0.113.1", "-q", "1001"} << 2
                                            << "-q 1001: Probes per hop must be a whole number from 1 to 1000";
        QTest::newRow("trace-size-negative") << QStringList{"trace", "203.0.113.1", "--size", "-1"} << 2
                                            << "--size -1: Size (bytes) must be a whole number from 0 to 65507";
        // As ping and traceroute: a host that cannot be resolved is a usage error.
        QTest::newRow("ping-not-found")     << QStringList{"ping", "nowhere.qvx.test"} << 2
                                            << "quorvix ping: Host to Ping 'nowhere.qvx.test' not found";
        QTest::newRow("trace-not-found")    << QStringList{"trace", "nowhere.qvx.test"} << 2
                                            << "quorvix trace: Host to trace 'nowhere.qvx.test' not found";
        QTest::newRow("trace-not-reached")  << QStringList{"trace", "203.0.113.4", "--max-hops", "3", "--timeout", "100",
                                                           "--no-dns"} << 1 << "";
        // clang-format on
    }

    // Refused before anything is sent, with the tabs' words; a target that
    // gives nothing ends with 1.
    void badInput() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, message);
        VerifyExit(arguments, exit, message);
    }

    void noRightToIcmp_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("ping") << QStringLiteral("ping");
        QTest::newRow("trace") << QStringLiteral("trace");
    }

    // Neither datagram sockets (a new network namespace keeps them closed) nor
    // CAP_NET_RAW: the reason and both remedies, status 1, nothing sent.
    void noRightToIcmp() {
        QFETCH(QString, command);
        const QString capsh = QStandardPaths::findExecutable(QStringLiteral("capsh"));
        if (capsh.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("capsh (libcap2-bin) is needed to drop CAP_NET_RAW");
            QSKIP("capsh (libcap2-bin) missing");
        }
        QProcess process;
        process.start(QStringLiteral("unshare"),
                      {"--net", capsh, "--drop=cap_net_raw", "--", "-c", "exec \"$0\" \"$@\"",
                       QStringLiteral(QVX_CLI), command, "127.0.0.1"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains("Unable to get ping handle: ICMP datagram sockets are not open to group"),
                 qPrintable(err));
        QVERIFY2(err.contains("setcap cap_net_raw+ep " QVX_CLI), qPrintable(err));
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }

    void interruptKeepsWhatWasFound_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("counted");
        // clang-format off
        QTest::newRow("ping")  << QStringList{"ping", "203.0.113.4", "--count", "1000", "--timeout", "200", "--json"}
                               << QByteArray("\"seq\":2,") << "echo" << "sent";
        QTest::newRow("trace") << QStringList{"trace", "203.0.113.4", "--max-hops", "255", "--timeout", "200",
                                              "--no-dns", "--json"}
                               << QByteArray("\"hop\":3,") << "hop" << "hops";
        // clang-format on
    }

    // Ctrl-C mid-run: what was found and the summary are printed, status 130.
    void interruptKeepsWhatWasFound() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, marker);
        QFETCH(QString, type);
        QFETCH(QString, counted);
        const TCliRun run = RunCliInterrupted(arguments, marker);
        QCOMPARE(run.Exit, 130);
        const QJsonObject summary = run.Summary();
        QCOMPARE(summary.value("interrupted").toBool(), true);
        QCOMPARE(summary.value("exit").toInt(), 130);
        const int found = int(run.OfType(type).size());
        QVERIFY2(found >= 2 && found < 50, qPrintable(QString::number(found)));
        QCOMPARE(summary.value(counted).toInt(), found);
    }
};

QTEST_GUILESS_MAIN(TstCliIcmp)
#include "tst_cliicmp.moc"
