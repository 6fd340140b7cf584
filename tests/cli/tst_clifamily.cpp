#include "CliRun.h"

// quorvix with IPv6 hosts and with -4 / -6, against real peers in the test's
// namespace: names of one family and of both in its hosts file (dual.qvx.test
// ::1 then 127.0.0.1, v6only.qvx.test 2001:db8::1, whois-dual.qvx.test ::1
// refusing then 127.0.0.2, time-dual.qvx.test 2001:db8:100::20 refusing then
// 198.51.100.2), an inetd on tcp and tcp6, fingerd on [::1]:79, the scripted
// whois server on 2001:db8::43, dnsmasq on ::1 and the time server's inetd on
// 2001:db8:100::2.
class TstCliFamily : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVX_REQUIRE_PEERS(InNamespace(), "the inetd, inet6, fingerd, queryd, dnsmasq and timeserver peers");
    }

    // The address each command reached and the family its JSON gives it:
    // the first object of `type`, its `key`; an empty family is null.
    void reached_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("family");
        // clang-format off
        QTest::newRow("scan-v6-literal")      << QStringList{"scan", "::1", "7"}                       << 0 << "port"    << "peer"    << "::1"         << "ipv6";
        QTest::newRow("scan-v6-only-name")    << QStringList{"scan", "v6only.qvx.test", "13"}          << 0 << "port"    << "peer"    << "2001:db8::1" << "ipv6";
        QTest::newRow("scan-dual-v4")         << QStringList{"scan", "-4", "dual.qvx.test", "7"}       << 0 << "port"    << "peer"    << "127.0.0.1"   << "ipv4";
        QTest::newRow("scan-dual-v6")         << QStringList{"scan", "--ipv6", "dual.qvx.test", "7"}   << 0 << "port"    << "peer"    << "::1"         << "ipv6";
        QTest::newRow("scan-dual-v6-summary") << QStringList{"scan", "-6", "dual.qvx.test", "7"}       << 0 << "summary" << "address" << "::1"         << "ipv6";
        QTest::newRow("whois-v6-literal")     << QStringList{"whois", "x", "-s", "2001:db8::43"}       << 0 << "summary" << "address" << "2001:db8::43" << "ipv6";
        // ::1 refuses: the server's next address answers, as in the Whois tab.
        QTest::newRow("whois-dual-falls-back") << QStringList{"whois", "x", "-s", "whois-dual.qvx.test"} << 0 << "summary" << "address" << "127.0.0.2" << "ipv4";
        QTest::newRow("whois-dual-v6-refused") << QStringList{"whois", "-6", "x", "-s", "whois-dual.qvx.test"} << 1 << "summary" << "address" << "::1" << "ipv6";
        QTest::newRow("finger-v6")            << QStringList{"finger", "qvxfinger@::1"}                << 0 << "summary" << "address" << "::1"         << "ipv6";
        QTest::newRow("finger-v6-brackets")   << QStringList{"finger", "qvxfinger@[::1]"}              << 0 << "summary" << "address" << "::1"         << "ipv6";
        QTest::newRow("finger-localhost-v4")  << QStringList{"finger", "-4", "qvxfinger@localhost"}    << 0 << "summary" << "address" << "127.0.0.1"   << "ipv4";
        QTest::newRow("dns-aaaa-over-v6")     << QStringList{"dns", "-t", "AAAA", "dual.qvx.test", "@::1"} << 0 << "answer" << "value" << "2001:db8::8" << "ipv6";
        QTest::newRow("dns-a-family")         << QStringList{"dns", "dual.qvx.test", "@::1"}           << 0 << "answer"  << "value"   << "198.51.100.8" << "ipv4";
        QTest::newRow("dns-ptr-names-none")   << QStringList{"dns", "-x", "2001:db8::8", "@::1"}       << 0 << "answer"  << "value"   << "dual.qvx.test" << "";
        QTest::newRow("dns-server-v6")        << QStringList{"dns", "-6", "host.qvx.test", "@localhost"} << 0 << "summary" << "address" << "::1"       << "ipv6";
        QTest::newRow("dns-server-v4")        << QStringList{"dns", "-4", "host.qvx.test", "@localhost"} << 0 << "summary" << "address" << "127.0.0.1" << "ipv4";
        QTest::newRow("time-v6-name")         << QStringList{"time", "time6.qvx.test"}                 << 0 << "server"  << "address" << "2001:db8:100::2" << "ipv6";
        QTest::newRow("time-dual-v4")         << QStringList{"time", "-4", "time-dual.qvx.test"}       << 0 << "server"  << "address" << "198.51.100.2" << "ipv4";
        QTest::newRow("time-dual-v6-refused") << QStringList{"time", "-6", "time-dual.qvx.test"}       << 1 << "server"  << "address" << "2001:db8:100::20" << "ipv6";
        QTest::newRow("time-v6-only-as-v4")   << QStringList{"time", "-4", "time6.qvx.test"}           << 1 << "server"  << "address" << ""            << "";
        // clang-format on
    }

    void reached() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, address);
        QFETCH(QString, family);
        const TCliRun run = RunCli(arguments << QStringLiteral("--json"), 60000);
        QVERIFY2(run.Exit == exit, qPrintable(QStringLiteral("exit %1: ").arg(run.Exit) + run.Out + run.Err));
        const QJsonObject object = run.OfType(type).value(0);
        QVERIFY2(!object.isEmpty(), run.Out.constData());
        QCOMPARE(object.value(key).toString(), address);
        if (family.isEmpty())
            QVERIFY2(object.value(QStringLiteral("family")).isNull(), run.Out.constData());
        else
            QCOMPARE(object.value(QStringLiteral("family")).toString(), family);
    }

    // Refused before anything is sent, in words that say why; nothing on
    // standard output.
    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("scan-v6-address-as-v4") << QStringList{"scan", "-4", "::1", "7"}
                                               << "quorvix scan: -4 asks for IPv4, and '::1' is an IPv6 address";
        QTest::newRow("scan-v4-address-as-v6") << QStringList{"scan", "--ipv6", "127.0.0.1", "7"}
                                               << "quorvix scan: --ipv6 asks for IPv6, and '127.0.0.1' is an IPv4 address";
        QTest::newRow("scan-no-v4-address")    << QStringList{"scan", "-4", "v6only.qvx.test", "7"}
                                               << "Host to scan 'v6only.qvx.test' not found (IPv4 addresses only, -4)";
        QTest::newRow("scan-both-families")    << QStringList{"scan", "-4", "-6", "::1"} << "give -4 or -6, not both";
        QTest::newRow("whois-v6-server-as-v4") << QStringList{"whois", "-4", "x", "-s", "[2001:db8::43]"}
                                               << "-4 asks for IPv4, and '[2001:db8::43]' is an IPv6 address";
        QTest::newRow("whois-no-v4-server")    << QStringList{"whois", "-4", "x", "-s", "v6only.qvx.test"}
                                               << "server 'v6only.qvx.test' not found (IPv4 addresses only, -4)";
        QTest::newRow("finger-v4-host-as-v6")  << QStringList{"finger", "-6", "x@127.0.0.1"}
                                               << "-6 asks for IPv6, and '127.0.0.1' is an IPv4 address";
        // As dig -6: the system's server (127.0.0.1 here) cannot be asked over IPv6.
        QTest::newRow("dns-default-server-v6") << QStringList{"dns", "-6", "host.qvx.test"}
                                               << "-6 asks for IPv6, and '127.0.0.1' is an IPv4 address";
        QTest::newRow("time-v4-server-as-v6")  << QStringList{"time", "-6", "time6.qvx.test", "198.51.100.2"}
                                               << "-6 asks for IPv6, and '198.51.100.2' is an IPv4 address";
        // The echo commands: an address of the other family, as the others.
        QTest::newRow("ping-v6-address-as-v4")  << QStringList{"ping", "-4", "::1"}
                                                << "quorvix ping: -4 asks for IPv4, and '::1' is an IPv6 address";
        QTest::newRow("trace-v4-address-as-v6") << QStringList{"trace", "-6", "127.0.0.1"}
                                                << "quorvix trace: -6 asks for IPv6, and '127.0.0.1' is an IPv4 address";
        QTest::newRow("ipscan-v6-range-as-v4")  << QStringList{"-4", "ipscan", "2001:db8::1-2001:db8::ff"}
                                                << "quorvix ipscan: -4 asks for IPv4, and '2001:db8::1-2001:db8::ff' is IPv6";
        QTest::newRow("ipscan-v4-block-as-v6")  << QStringList{"ipscan", "-6", "198.51.100.0/24"}
                                                << "quorvix ipscan: -6 asks for IPv6, and '198.51.100.0/24' is IPv4";
        QTest::newRow("ipscan-link-as-v4")      << QStringList{"ipscan", "-4", "--link", "lo"}
                                                << "quorvix ipscan: -4 asks for IPv4, and --link finds IPv6 hosts";
        QTest::newRow("monitor-v4-as-v6")       << QStringList{"monitor", "--ipv6", "::1", "127.0.0.1"}
                                                << "quorvix monitor: --ipv6 asks for IPv6, and '127.0.0.1' is an IPv4 address";
        // clang-format on
    }

    void refused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        VerifyExit(arguments, 2, message);
    }

    // -4 reaches the echo commands, which send ICMPv4 as before.
    void echoTakesIPv4() {
        const TCliRun run = RunCli({"ping", "-4", "-c", "1", "-W", "2", "--json", "127.0.0.1"});
        QCOMPARE(run.Exit, 0);
        QCOMPARE(run.Summary().value("received").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TstCliFamily)
#include "tst_clifamily.moc"
