#include "cli/ArgumentParser.h"
#include "cli/Completion.h"
#include "icmp/IPScanTargets.h"
#include "portscan/PortList.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// What quorvix reads from its arguments, without running anything: options
// against the commands' tables, durations, port lists and ipscan targets.
class TstCliArguments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Accepted: the option's value as the command reads it (";" joins the
    // arguments left over).
    void accepted_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("left");
        // clang-format off
        QTest::newRow("short-apart")       << QStringList{"ping", "-c", "3", "h"}             << "count"    << "3"   << "h";
        QTest::newRow("short-attached")    << QStringList{"ping", "-c3", "h"}                 << "count"    << "3"   << "h";
        QTest::newRow("long-equals")       << QStringList{"ping", "--count=4", "h"}           << "count"    << "4"   << "h";
        QTest::newRow("after-argument")    << QStringList{"ping", "h", "--count", "5"}        << "count"    << "5"   << "h";
        QTest::newRow("grouped-switches")  << QStringList{"trace", "-nq2", "h"}               << "count"    << "2"   << "h";
        QTest::newRow("second-letter")     << QStringList{"trace", "-c", "7", "h"}            << "count"    << "7"   << "h";
        QTest::newRow("old-long-name")     << QStringList{"monitor", "--delay", "30", "h"}    << "interval" << "30"  << "h";
        QTest::newRow("json-before")       << QStringList{"--json", "ping", "h"}              << "json"     << ""    << "h";
        QTest::newRow("json-after")        << QStringList{"ping", "h", "--json"}              << "json"     << ""    << "h";
        QTest::newRow("default")           << QStringList{"scan", "h"}                        << "ports"    << "1-1024" << "h";
        QTest::newRow("dash-dash")         << QStringList{"ipscan", "--", "-x"}               << "size"     << "56"  << "-x";
        QTest::newRow("negative-value")    << QStringList{"ping", "-i", "-1", "h"}            << "interval" << "-1"  << "h";
        QTest::newRow("family-short")      << QStringList{"scan", "-6", "h"}                  << "ipv6"     << ""    << "h";
        QTest::newRow("family-long")       << QStringList{"whois", "h", "--ipv4"}             << "ipv4"     << ""    << "h";
        QTest::newRow("family-before")     << QStringList{"-4", "time", "h"}                  << "ipv4"     << ""    << "h";
        QTest::newRow("family-grouped")    << QStringList{"dns", "-6x", "h"}                  << "reverse"  << ""    << "h";
        QTest::newRow("family-no-host")    << QStringList{"netstat", "-6"}                    << "ipv6"     << ""    << "";
        // clang-format on
    }

    void accepted() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, option);
        QFETCH(QString, value);
        QFETCH(QString, left);
        cli::TParsedCommand parsed;
        QCOMPARE(parsed.Parse(arguments), QString());
        QVERIFY(parsed.Command());
        QCOMPARE(parsed.Value(option.toLatin1().constData()), value);
        // A switch has no value: it was given, not merely defaulted.
        if (value.isEmpty())
            QVERIFY(parsed.IsSet(option.toLatin1().constData()));
        QCOMPARE(parsed.Arguments().join(QLatin1Char(';')), left);
    }

    // Refused, in words that name what is wrong.
    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("unknown-command")   << QStringList{"pong", "h"}                  << "unknown command 'pong'";
        QTest::newRow("unknown-short")     << QStringList{"ping", "-x", "h"}            << "unknown option '-x'";
        QTest::newRow("unknown-long")      << QStringList{"ping", "--help-all"}         << "unknown option '--help-all'";
        QTest::newRow("option-too-early")  << QStringList{"-c", "3", "ping", "h"}       << "-c must follow the command's name";
        QTest::newRow("long-too-early")    << QStringList{"--count", "3", "ping", "h"}  << "--count must follow the command's name (as in 'quorvix";
        QTest::newRow("value-missing")     << QStringList{"ping", "h", "-c"}            << "option -c needs a value (N)";
        QTest::newRow("switch-valued")     << QStringList{"ping", "--json=1", "h"}      << "option --json takes no value";
        QTest::newRow("argument-missing")  << QStringList{"ping"}                       << "missing HOST argument";
        QTest::newRow("argument-extra")    << QStringList{"ping", "a", "b"}             << "unexpected argument 'b'";
        // As ping and dig: one family or the other.
        QTest::newRow("family-both")       << QStringList{"scan", "-4", "-6", "h"}      << "give -4 or -6, not both";
        QTest::newRow("family-both-mixed") << QStringList{"--ipv6", "netstat", "-4"}    << "give -4 or --ipv6, not both";
        QTest::newRow("family-both-group") << QStringList{"dns", "-46", "h"}            << "give -4 or -6, not both";
        // clang-format on
    }

    void refused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        cli::TParsedCommand parsed;
        const QString problem = parsed.Parse(arguments);
        QVERIFY2(problem.contains(message), qPrintable(problem));
    }

    // A duration's bare number counts its option's unit in the form written:
    // ping's -i and -W seconds, --interval and --timeout milliseconds.
    void durations_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("option");
        QTest::addColumn<qint64>("ms");
        // clang-format off
        QTest::newRow("short-seconds")    << QStringList{"ping", "-i", "0.2", "h"}          << "interval" << qint64(200);
        QTest::newRow("long-ms")          << QStringList{"ping", "--interval", "300", "h"}  << "interval" << qint64(300);
        QTest::newRow("unit-ms")          << QStringList{"ping", "-W", "500ms", "h"}        << "timeout"  << qint64(500);
        QTest::newRow("unit-s-long")      << QStringList{"ping", "--timeout", "1.5s", "h"}  << "timeout"  << qint64(1500);
        QTest::newRow("minutes")          << QStringList{"monitor", "-i", "2m", "h"}        << "interval" << qint64(120000);
        QTest::newRow("default-unit")     << QStringList{"ping", "h"}                       << "interval" << qint64(1000);
        QTest::newRow("monitor-bare-s")   << QStringList{"monitor", "--interval", "30", "h"} << "interval" << qint64(30000);
        // clang-format on
    }

    void durations() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, option);
        QFETCH(qint64, ms);
        cli::TParsedCommand parsed;
        QCOMPARE(parsed.Parse(arguments), QString());
        qint64 read = -1;
        QString refusal;
        QVERIFY2(cli::ReadDuration(parsed, option.toLatin1().constData(), &read, &refusal),
                 qPrintable(refusal));
        QCOMPARE(read, ms);
    }

    void durationRefused() {
        cli::TParsedCommand parsed;
        QCOMPARE(parsed.Parse({"ping", "-W", "1x", "h"}), QString());
        qint64 read = -1;
        QString refusal;
        QVERIFY(!cli::ReadDuration(parsed, "timeout", &read, &refusal));
        QVERIFY2(refusal.startsWith(QLatin1String("-W 1x: not a duration (a number of seconds")),
                 qPrintable(refusal));
    }

    // Ports as nmap writes them.
    void ports_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ports");
        // clang-format off
        QTest::newRow("one")          << "80"            << "80";
        QTest::newRow("range")        << "20-23"         << "20 21 22 23";
        QTest::newRow("list")         << "443, 22,80"    << "22 80 443";
        QTest::newRow("overlap")      << "1-3,2-4,3"     << "1 2 3 4";
        QTest::newRow("open-start")   << "-2"            << "1 2";
        QTest::newRow("open-end")     << "65534-"        << "65534 65535";
        // clang-format on
    }

    void ports() {
        QFETCH(QString, text);
        QFETCH(QString, ports);
        std::vector<int> read;
        QCOMPARE(qvx::ParsePorts(text, &read), QString());
        QStringList words;
        for (const int port : read)
            words << QString::number(port);
        QCOMPARE(words.join(QLatin1Char(' ')), ports);
    }

    void portsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("backwards")    << "100-50"   << "port range 100-50 is backwards (did you mean 50-100?)";
        QTest::newRow("too-high")     << "65536"    << "port 65536 is out of range (1-65535)";
        QTest::newRow("zero")         << "0-10"     << "port 0 is out of range (1-65535)";
        QTest::newRow("word")         << "http"     << "'http' is not a port or a range of ports";
        QTest::newRow("empty-part")   << "22,,80"   << "'' is not a port or a range of ports";
        QTest::newRow("lone-dash")    << "-"        << "'-' is not a port or a range of ports";
        // clang-format on
    }

    void portsRefused() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        std::vector<int> read{7};
        const QString refusal = qvx::ParsePorts(text, &read);
        QVERIFY2(refusal.startsWith(message), qPrintable(refusal));
        QCOMPARE(read, std::vector<int>{7});
    }

    // ipscan's targets: every host address of a CIDR block, ranges, names.
    void targets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // clang-format off
        QTest::newRow("address")      << "198.51.100.7"                << "198.51.100.7"   << "198.51.100.7";
        QTest::newRow("block-24")     << "198.51.100.77/24"            << "198.51.100.1"   << "198.51.100.254";
        QTest::newRow("block-23")     << "198.51.100.0/23"             << "198.51.100.1"   << "198.51.101.254";
        QTest::newRow("block-25")     << "198.51.100.128/25"           << "198.51.100.129" << "198.51.100.254";
        QTest::newRow("block-30")     << "203.0.113.8/30"              << "203.0.113.9"    << "203.0.113.10";
        QTest::newRow("block-31")     << "203.0.113.8/31"              << "203.0.113.8"    << "203.0.113.9";
        QTest::newRow("block-32")     << "203.0.113.255/32"            << "203.0.113.255"  << "203.0.113.255";
        QTest::newRow("range-whole")  << "198.51.100.250-198.51.101.4" << "198.51.100.250" << "198.51.101.4";
        QTest::newRow("range-short")  << " 198.51.100.1-20 "           << "198.51.100.1"   << "198.51.100.20";
        QTest::newRow("range-255")    << "198.51.100.255-101.0"        << "198.51.100.255" << "198.51.101.0";
        // clang-format on
    }

    void targets() {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, last);
        TIPScanBlock block;
        qvx::ipscan::TTargetKind kind = qvx::ipscan::TTargetKind::Name;
        QCOMPARE(qvx::ipscan::ParseIPScanTarget(text, &block, &kind), QString());
        QCOMPARE(kind, qvx::ipscan::TTargetKind::Block);
        QCOMPARE(qvx::ipscan::AddressText(block.First), first);
        QCOMPARE(qvx::ipscan::AddressText(block.Last), last);
        QVERIFY(qvx::ipscan::BlocksHold({block}, last));
    }

    void targets6_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // clang-format off
        QTest::newRow("one")           << "2001:DB8::7"                  << "2001:db8::7"   << "2001:db8::7";
        QTest::newRow("range")         << "2001:db8::1-2001:db8::ff"     << "2001:db8::1"   << "2001:db8::ff";
        QTest::newRow("range-largest") << "2001:db8::-2001:db8::ffff"    << "2001:db8::"    << "2001:db8::ffff";
        QTest::newRow("range-carries") << "2001:db8::ffff:ff00-2001:db8::1:0:ff" << "2001:db8::ffff:ff00" << "2001:db8::1:0:ff";
        QTest::newRow("prefix-120")    << "2001:db8::17/120"             << "2001:db8::"    << "2001:db8::ff";
        QTest::newRow("prefix-112")    << "2001:db8::1:2/112"            << "2001:db8::1:0" << "2001:db8::1:ffff";
        QTest::newRow("prefix-128")    << " 2001:db8::5/128 "            << "2001:db8::5"   << "2001:db8::5";
        QTest::newRow("end-of-space")  << "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe-ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"
                                       << "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe" << "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";
        // clang-format on
    }

    // IPv6 lists and ranges: an address, a range, a prefix of at most 65,536.
    void targets6() {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, last);
        TIPScanBlock block;
        TIPScanBlock6 block6;
        qvx::ipscan::TTargetKind kind = qvx::ipscan::TTargetKind::Name;
        QCOMPARE(qvx::ipscan::ParseIPScanTarget(text, &block, &kind, &block6), QString());
        QCOMPARE(kind, qvx::ipscan::TTargetKind::Block6);
        QCOMPARE(qvx::ipscan::Address6Text(block6.First), first);
        QCOMPARE(qvx::ipscan::Address6Text(block6.Last), last);
        QVERIFY(qvx::ipscan::BlocksHold({}, last, {block6}));
        QVERIFY(!qvx::ipscan::BlocksHold({}, QStringLiteral("2001:db8:1::"), {block6}));
    }

    void targets6Refused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("range-65537")   << "2001:db8::-2001:db8::1:0" << "an IPv6 range may hold at most 65,536 addresses (a /112), and this one holds 65,537";
        QTest::newRow("range-huge")    << "::-ffff::"                << "and this one holds 2^64 or more";
        QTest::newRow("prefix-111")    << "2001:db8::/111"           << "and this one holds 2^17";
        QTest::newRow("prefix-64")     << "2001:db8::/64"            << "and this one holds 2^64";
        QTest::newRow("prefix-129")    << "2001:db8::/129"           << "the prefix length must be from 0 to 128";
        QTest::newRow("backwards")     << "2001:db8::ff-2001:db8::1" << "the range is backwards";
        QTest::newRow("short-end")     << "2001:db8::1-ff"           << "not an IPv6 address, range";
        QTest::newRow("not-address")   << "2001:db8:::1"             << "not an IPv6 address, range";
        QTest::newRow("zone")          << "fe80::1%eth0"             << "with --link";
        // clang-format on
    }

    void targets6Refused() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        TIPScanBlock block{1, 2};
        TIPScanBlock6 block6{{0, 1}, {0, 2}};
        qvx::ipscan::TTargetKind kind = qvx::ipscan::TTargetKind::Block;
        const QString refusal = qvx::ipscan::ParseIPScanTarget(text, &block, &kind, &block6);
        QVERIFY2(refusal.startsWith(QLatin1Char('\'') + text.trimmed() + QLatin1Char('\'')),
                 qPrintable(refusal));
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        QCOMPARE(block6.First.Low, 1u);
        QCOMPARE(kind, qvx::ipscan::TTargetKind::Block);
    }

    void targetsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("backwards")    << "198.51.100.20-10"   << "the range is backwards";
        QTest::newRow("octet-256")    << "198.51.100.256"     << "every octet must be a number from 0 to 255";
        QTest::newRow("prefix-33")    << "198.51.100.0/33"    << "the prefix length must be from 0 to 32";
        QTest::newRow("bad-block")    << "198.51.100/24"      << "not a CIDR block";
        QTest::newRow("three-dashes") << "198.51.100.1-2-3"   << "not an address, a range";
        QTest::newRow("empty")        << " "                  << "an empty target";
        // clang-format on
    }

    void targetsRefused() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        TIPScanBlock block{1, 2};
        qvx::ipscan::TTargetKind kind = qvx::ipscan::TTargetKind::Block;
        const QString refusal = qvx::ipscan::ParseIPScanTarget(text, &block, &kind);
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        QCOMPARE(block.First, 1u);
    }

    void names() {
        TIPScanBlock block;
        qvx::ipscan::TTargetKind kind = qvx::ipscan::TTargetKind::Block;
        QCOMPARE(qvx::ipscan::ParseIPScanTarget(QStringLiteral("h10.qvx.test"), &block, &kind), QString());
        QCOMPARE(kind, qvx::ipscan::TTargetKind::Name);
        QStringList addresses{"198.51.100.20", "2001:db8::10", "198.51.100.3",
                              "2001:db8::9",   "192.0.2.200",  "198.51.100.100"};
        qvx::ipscan::SortAddresses(addresses);
        QCOMPARE(addresses, (QStringList{"192.0.2.200", "198.51.100.3", "198.51.100.20", "198.51.100.100",
                                         "2001:db8::9", "2001:db8::10"}));
    }

    void completion_data() {
        QTest::addColumn<QStringList>("words"); // after "quorvix", the last one being completed
        QTest::addColumn<QString>("offered");
        // clang-format off
        QTest::newRow("monitor-options")  << QStringList{"monitor", "--ex"} << "--exec";
        QTest::newRow("exec-by-name")     << QStringList{"monitor", "--exec", "bas"} << "bash";
        QTest::newRow("exec-by-path")     << QStringList{"monitor", "--exec", "/bin/ba"} << "/bin/bash";
        QTest::newRow("file-is-a-path")   << QStringList{"monitor", "-f", "/bin/ba"} << "/bin/bash";
        // clang-format on
    }

    // The bash completion that the build installs, run by bash: --exec takes
    // a program by name or by path.
    void completion() {
        QFETCH(QStringList, words);
        QFETCH(QString, offered);
        QTemporaryDir dir;
        QFile script(dir.filePath(QStringLiteral("quorvix")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(cli::BashCompletion().toUtf8());
        script.close();
        QProcess bash;
        const QStringList arguments{
            QStringLiteral("-c"),
            QStringLiteral("source \"$1\"; shift; COMP_WORDS=(quorvix \"$@\"); COMP_CWORD=$#; _quorvix; "
                           "printf '%s\\n' \"${COMPREPLY[@]}\""),
            QStringLiteral("bash"), script.fileName()};
        bash.start(QStringLiteral("bash"), arguments + words);
        QVERIFY(bash.waitForFinished(10000));
        const QStringList replies = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'));
        QVERIFY2(replies.contains(offered), qPrintable(replies.join(QLatin1Char(' '))));
    }
};

QTEST_APPLESS_MAIN(TstCliArguments)
#include "tst_cliarguments.moc"
