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
        // The bytes as received: UTF-8 as UTF-8, the rest of a Latin-1 answer byte for byte.
        const QByteArray expected = latin1 ? answer.toLatin1() : answer.toUtf8();
        QCOMPARE(human.Out, expected + '\n');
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
        QTest::newRow("whois-no-server")
            << QStringList{"whois", "qvx.test"} << 2 << "Error : you must enter a server host name";
        QTest::newRow("finger-no-query")
            << QStringList{"finger", "", "-s", "127.0.0.1"} << 2 << "Error : you must enter a host";
        QTest::newRow("finger-bad-port") << QStringList{"finger", "x", "-s", "127.0.0.1", "-p", "80000"} << 2
                                         << "Error : port must be a whole number from 1 to 65535";
        QTest::newRow("finger-refused") << QStringList{"finger", "x", "-s", "127.0.0.6"} << 1
                                        << "Error: unable to connect/find host: 127.0.0.6:79";
        QTest::newRow("whois-silent-close") << QStringList{"whois", "x", "-s", "127.0.0.3"} << 1 << "";
        // A server that never closes: what it sent is the result, silence alone is none.
        QTest::newRow("whois-never-closes")
            << QStringList{"whois", "x", "-s", "127.0.0.4", "--timeout", "300"} << 0
            << "No more data from 127.0.0.4 within 300 ms";
        QTest::newRow("whois-silent") << QStringList{"whois", "silent", "-s", "127.0.0.4", "--timeout", "300"}
                                      << 1 << "No answer from 127.0.0.4 within 300 ms";
        QTest::newRow("dns-bad-type") << QStringList{"dns", "x", "-t", "TXT", "-s", "127.0.0.1"} << 2
                                      << "Error : query type must be A, MX or PTR";
        QTest::newRow("dns-blank-name") << QStringList{"dns", " ", "-s", "127.0.0.1"} << 2
                                        << "Error : you must enter a Host Name or a IP";
        QTest::newRow("dns-blank-server")
            << QStringList{"dns", "x", "-s", " "} << 2 << "Error : you must enter a DNS server";
        QTest::newRow("dns-nxdomain") << QStringList{"dns", "missing.qvx.test", "-s", "127.0.0.1"} << 1 << "";
        QTest::newRow("dns-no-answer")
            << QStringList{"dns", "x.qvx.test", "-s", "127.0.0.4", "--timeout", "300"} << 1
            << "No answer from DNS server 127.0.0.4 within 300 ms";
        QTest::newRow("dns-found") << QStringList{"dns", "host.qvx.test", "-s", "127.0.0.1"} << 0 << "";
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
