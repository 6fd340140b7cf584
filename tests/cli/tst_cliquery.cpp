#include "CliRun.h"

// quorvix whois, finger and dns inside a private network namespace with
// Debian's fingerd on 127.0.0.1:79, the scripted query servers of
// tests/peers/queryd.py (127.0.0.2.., ports 43 and 79, a silent DNS server on
// 127.0.0.4:53) and dnsmasq on 127.0.0.1:53 (tests/peers/peer-dnsmasq.sh).

namespace {

QString JoinedLines(const TCliRun &run) {
    QStringList lines;
    for (const QJsonObject &line : run.OfType("line"))
        lines << line.value("text").toString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TstCliQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVX_REQUIRE_PEERS(InNamespace(), "the fingerd, queryd and dnsmasq peers"); }

    // The answer as the server sent it, in both forms.
    void query_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("latin1");
        QTest::newRow("finger-utf8") << "finger"
                                     << "127.0.0.8"
                                     << "someone" << QStringLiteral(u"Nom: Caf\u00e9 R\u00e9seau \u20ac\nFin")
                                     << false;
        QTest::newRow("whois-latin1")
            << "whois"
            << "127.0.0.2"
            << "qvx.test"
            << QStringLiteral(u"Domain Name: QVX.TEST\nRegistrar: Quorvix Test Registry\n"
                              u"Status: active\nCreated: 2026-01-01\nUpdated: 2026-06-01\n"
                              u"Contact: Caf\u00e9 R\u00e9seau\nTail without line end")
            << true;
    }

    void query() {
        QFETCH(QString, command);
        QFETCH(QString, server);
        QFETCH(QString, query);
        QFETCH(QString, answer);
        QFETCH(bool, latin1);
        const TCliRun json = RunCli({command, query, "--server", server, "--json"});
        QCOMPARE(json.Exit, 0);
        QCOMPARE(JoinedLines(json), answer);
        const QJsonObject summary = json.Summary();
        QCOMPARE(summary.value("command").toString(), command);
        QCOMPARE(summary.value("latin1").toBool(), latin1);
        QCOMPARE(summary.value("address").toString(), server);

        const TCliRun human = RunCli({command, query, "--server", server});
        QCOMPARE(human.Exit, 0);
        // Written as UTF-8, a Latin-1 answer too, for a UTF-8 terminal.
        QCOMPARE(human.Out, answer.toUtf8() + '\n');
    }

    // Debian's fingerd, as the Finger tab asks it.
    void realFingerd() {
        const TCliRun run = RunCli({"finger", "qvxfinger", "--server", "127.0.0.1", "--json"});
        QCOMPARE(run.Exit, 0);
        QVERIFY2(JoinedLines(run).contains("Quorvix Finger Test"), run.Out.constData());
    }

    void dnsAnswers_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("a") << "A"
                           << "host.qvx.test" << QStringList{"198.51.100.7"};
        QTest::newRow("mx") << "MX"
                            << "mail.qvx.test"
                            << QStringList{"10 mx1.qvx.test", "20 mx2.qvx.test", "30 mx3.qvx.test"};
        QTest::newRow("ptr") << "PTR"
                             << "198.51.100.7" << QStringList{"host.qvx.test"};
        QTest::newRow("aaaa") << "AAAA"
                              << "dual.qvx.test" << QStringList{"2001:db8::8"};
        QTest::newRow("ptr-ipv6") << "PTR"
                                  << "2001:db8::9" << QStringList{"v6only.qvx.test"};
    }

    void dnsAnswers() {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QStringList, values);
        const TCliRun json = RunCli({"dns", name, "--type", type, "--server", "127.0.0.1", "--json"});
        QCOMPARE(json.Exit, 0);
        QStringList found;
        for (const QJsonObject &answer : json.OfType("answer")) {
            QCOMPARE(answer.value("rtype").toString(), type);
            QCOMPARE(answer.value("ttl").toInt(), 300);
            const QString value = answer.value("value").toString();
            found << (answer.contains("preference")
                          ? QString::number(answer.value("preference").toInt()) + ' ' + value
                          : value);
        }
        found.sort();
        QCOMPARE(found, values);
        QCOMPARE(json.Summary().value("rcode").toInt(), 0);

        const TCliRun human = RunCli({"dns", name, "-t", type, "-s", "127.0.0.1"});
        QCOMPARE(human.Exit, 0);
        for (const QString &value : values)
            QVERIFY2(human.Out.contains(QByteArray(" 300      " + value.toUtf8() + "\n")),
                     human.Out.constData());
    }

    // A DNS server given by its IPv6 address, as dig takes one.
    void dnsServerByIPv6Address() {
        for (const QStringList &server : {QStringList{"@::1"}, QStringList{"-s", "::1"}}) {
            const TCliRun json = RunCli(QStringList{"dns", "dual.qvx.test", "-t", "AAAA", "--json"} + server);
            QCOMPARE(json.Exit, 0);
            QCOMPARE(json.OfType("answer").value(0).value("value").toString(), QStringLiteral("2001:db8::8"));
        }
    }

    // Every run asks with an ID that cannot be guessed: separate runs do not
    // share it (three equal by chance: 1 in 2^32).
    void dnsIdsDifferBetweenRuns() {
        QSet<int> ids;
        for (int run = 0; run < 3; ++run) {
            const TCliRun json = RunCli({"dns", "host.qvx.test", "-s", "127.0.0.1", "--json"});
            QCOMPARE(json.Exit, 0);
            QVERIFY(json.Summary().contains("id"));
            ids.insert(json.Summary().value("id").toInt());
        }
        QVERIFY2(ids.size() > 1, "three runs asked with the same ID");
    }

    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        QTest::newRow("whois-blank") << QStringList{"whois", "", "-s", "127.0.0.2"} << 2
                                     << "quorvix whois: you must enter a host";
        QTest::newRow("whois-server-unknown") << QStringList{"whois", "x", "-s", "nosuch.qvx.test"} << 2
                                              << "server 'nosuch.qvx.test' not found";
        QTest::newRow("finger-no-host") << QStringList{"finger", "alice"} << 2
                                        << "'alice' names no host: give USER@HOST, or --server HOST";
        QTest::newRow("finger-bad-port") << QStringList{"finger", "x", "-s", "127.0.0.1", "-p", "80000"} << 2
                                         << "-p 80000: must be a whole number from 1 to 65535";
        QTest::newRow("finger-refused") << QStringList{"finger", "x@127.0.0.6"} << 1
                                        << "quorvix finger: unable to connect to 127.0.0.6:79";
        QTest::newRow("whois-silent-close") << QStringList{"whois", "x", "-s", "127.0.0.3"} << 1 << "";
        // A server that never closes: what it sent is the result, silence alone is none.
        QTest::newRow("whois-never-closes")
            << QStringList{"whois", "x", "-s", "127.0.0.4", "--timeout", "300"} << 0
            << "No more data from 127.0.0.4 within 300 ms";
        QTest::newRow("whois-silent") << QStringList{"whois", "silent", "-s", "127.0.0.4", "--timeout", "300"}
                                      << 1 << "No answer from 127.0.0.4 within 300 ms";
        QTest::newRow("dns-bad-type") << QStringList{"dns", "x", "-t", "TXT", "-s", "127.0.0.1"} << 2
                                      << "-t TXT: the query type must be A, AAAA, MX or PTR";
        QTest::newRow("dns-blank-name") << QStringList{"dns", " ", "-s", "127.0.0.1"} << 2
                                        << "quorvix dns: you must enter a Host Name or a IP";
        QTest::newRow("dns-blank-server")
            << QStringList{"dns", "x", "-s", " "} << 2 << "quorvix dns: you must enter a DNS server";
        QTest::newRow("dns-two-servers")
            << QStringList{"dns", "x", "@127.0.0.1", "-s", "127.0.0.1"} << 2 << "give the server once";
        QTest::newRow("dns-nxdomain") << QStringList{"dns", "missing.qvx.test", "-s", "127.0.0.1"} << 1 << "";
        QTest::newRow("dns-no-answer")
            << QStringList{"dns", "x.qvx.test", "-s", "127.0.0.4", "--timeout", "300"} << 1
            << "No answer from DNS server 127.0.0.4 within 300 ms";
        QTest::newRow("dns-found") << QStringList{"dns", "host.qvx.test", "-s", "127.0.0.1"} << 0 << "";
        QTest::newRow("dns-server-unknown") << QStringList{"dns", "host.qvx.test", "@nosuch.qvx.test"} << 2
                                            << "DNS server 'nosuch.qvx.test' not found";
        QTest::newRow("dns-at-server") << QStringList{"dns", "host.qvx.test", "@127.0.0.1"} << 0 << "";
    }

    // The Whois tab's server, derived from the query: whois.nic.test, which
    // the test DNS server names.
    void whoisDerivesServer() {
        const TCliRun run = RunCli({"whois", "qvx.test", "--json"});
        QCOMPARE(run.Exit, 0);
        QCOMPARE(run.Summary().value("server").toString(), QStringLiteral("whois.nic.test"));
        QCOMPARE(run.Summary().value("address").toString(), QStringLiteral("198.51.100.7"));
        QVERIFY(JoinedLines(run).startsWith(QLatin1String("Domain Name: QVX.TEST")));
    }

    // finger user@host asks host about user, and sends the user alone.
    void fingerUserAtHost() {
        const TCliRun run = RunCli({"finger", "qvxfinger@127.0.0.1", "--json"});
        QCOMPARE(run.Exit, 0);
        QCOMPARE(run.Summary().value("query").toString(), QStringLiteral("qvxfinger"));
        QCOMPARE(run.Summary().value("server").toString(), QStringLiteral("127.0.0.1"));
        QVERIFY2(JoinedLines(run).contains("Quorvix Finger Test"), run.Out.constData());
    }

    // A hostile server's control sequences reach the terminal escaped, tab
    // and line ends as they are; JSON keeps the text.
    void controlBytesEscaped() {
        const TCliRun human = RunCli({"whois", "x", "-s", "127.0.0.9"});
        QCOMPARE(human.Exit, 0);
        QCOMPARE(human.Out,
                 QByteArray("Title: \\x1b]0;owned\\x07set\nClear: \\x1b[2J\\x1b[H\tdone\nC1: \\x9b31m\n"));
        const TCliRun json = RunCli({"whois", "x", "-s", "127.0.0.9", "--json"});
        QCOMPARE(json.OfType("line").value(0).value("text").toString(),
                 QStringLiteral("Title: \x1b]0;owned\x07set"));
    }

    // The response code and what the answer lacks, in words; exit 1 without
    // a record of the type asked.
    void dnsWords_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("status");
        // clang-format off
        QTest::newRow("nxdomain")    << QStringList{"dns", "missing.qvx.test"}            << 1 << "NXDOMAIN";
        QTest::newRow("no-a")        << QStringList{"dns", "mail.qvx.test"}               << 1 << "NOERROR, no A record";
        QTest::newRow("no-mx")       << QStringList{"dns", "-t", "MX", "host.qvx.test"}   << 1 << "NOERROR, no MX record";
        QTest::newRow("found")       << QStringList{"dns", "host.qvx.test"}               << 0 << "NOERROR";
        // A name already under in-addr.arpa is asked as it is.
        QTest::newRow("ptr-name")    << QStringList{"dns", "-t", "PTR", "7.100.51.198.in-addr.arpa"} << 0 << "NOERROR";
        QTest::newRow("ptr-x")       << QStringList{"dns", "-x", "198.51.100.7"}          << 0 << "NOERROR";
        // clang-format on
    }

    void dnsWords() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, status);
        const TCliRun json = RunCli(arguments + QStringList{"@127.0.0.1", "--json"});
        QCOMPARE(json.Exit, exit);
        QCOMPARE(json.Summary().value("status").toString(), status);
        const TCliRun human = RunCli(arguments + QStringList{"@127.0.0.1"});
        QCOMPARE(human.Exit, exit);
        QVERIFY2(human.Out.contains(("Status: " + status + "\n").toUtf8()), human.Out.constData());
    }

    // 60 records do not fit a UDP answer: the truncation is said and the
    // question asked again over TCP, whose answer is shown (the decoder keeps 50).
    void dnsTruncated() {
        const TCliRun json = RunCli({"dns", "many.qvx.test", "@127.0.0.1", "--json"});
        QCOMPARE(json.Exit, 0);
        const QJsonObject summary = json.Summary();
        QCOMPARE(summary.value("truncation").toBool(), true);
        QCOMPARE(summary.value("tcp").toBool(), true);
        QCOMPARE(summary.value("status").toString(),
                 QStringLiteral("NOERROR, truncated answer (TC), asked again over TCP"));
        QCOMPARE(json.OfType("answer").size(), 50);
        QCOMPARE(summary.value("answers").toInt(), 50);
    }

    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, message);
        const TCliRun run = RunCli(arguments);
        QCOMPARE(run.Exit, exit);
        QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
    }
};

QTEST_GUILESS_MAIN(TstCliQuery)
#include "tst_cliquery.moc"
