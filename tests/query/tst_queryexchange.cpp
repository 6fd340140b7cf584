#include "EngineRun.h"
#include "dns/UdpResponder.h"
#include "query/QueryExchange.h"

#include <QElapsedTimer>
#include <QtTest>

#include <mutex>

// The whois / finger exchange without any window, as a command-line tool
// would run it, against the scripted servers of tests/peers/queryd.py (on IPv4
// and IPv6, with names of each family and of both), with
// the namespace's resolver asking 127.0.0.1:53 (tests/peers/peer-hosts.sh).

namespace {

// What the exchange reports, kept for the test thread.
class QueryLog final : public TQueryReport {
public:
    void Resolved(const QString &text) override {
        std::lock_guard lock(m_mutex);
        m_resolved = text;
    }
    void Status(const QString &text) override {
        std::lock_guard lock(m_mutex);
        m_status = text;
    }
    void Answer(const QString &text) override {
        std::lock_guard lock(m_mutex);
        m_answer += text;
    }
    QString Resolved() const {
        std::lock_guard lock(m_mutex);
        return m_resolved;
    }
    QString Status() const {
        std::lock_guard lock(m_mutex);
        return m_status;
    }
    QString Answer() const {
        std::lock_guard lock(m_mutex);
        return m_answer;
    }

private:
    mutable std::mutex m_mutex;
    QString m_resolved;
    QString m_status;
    QString m_answer;
};

struct Query {
    QueryLog log;
    std::unique_ptr<TEngineRun> run;

    Query(const QString &server, const QString &port, const QString &text) {
        run = std::make_unique<TEngineRun>([this, server, port, text](const std::function<bool()> &stop) {
            TQueryExchange exchange({text, server, port}, log, stop);
            exchange.Run();
        });
    }
};

} // namespace

class TstQueryExchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answer_data();
    void answer();
    void stopEndsServerLookup();
};

void TstQueryExchange::initTestCase() {
    if (qEnvironmentVariable("QVX_QUERYD_LOG").isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the scripted query servers are not running");
        QSKIP("the scripted query servers are not running (run through ctest)");
    }
}

void TstQueryExchange::answer_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("resolved");
    const QString whoisAnswer =
        QStringLiteral(u"Domain Name: QVX.TEST\nRegistrar: Quorvix Test Registry\nStatus: "
                       u"active\nCreated: 2026-01-01\nUpdated: 2026-06-01\nContact: Caf\u00e9 "
                       u"R\u00e9seau\nTail without line end");
    // clang-format off
    // UTF-8, with characters of two and three bytes split across chunks.
    QTest::newRow("finger-utf8")   << "127.0.0.8" << "79" << QStringLiteral(u"Nom: Caf\u00e9 R\u00e9seau \u20ac\nFin")
                                   << "Data received" << "127.0.0.8";
    // Bytes that are not UTF-8: the answer is Latin-1 from there on.
    QTest::newRow("whois-latin1")  << "127.0.0.2" << "43" << whoisAnswer << "Data received" << "127.0.0.2";
    QTest::newRow("finger-refused") << "127.0.0.6" << "79" << "" << "Error: unable to connect/find host: 127.0.0.6:79"
                                    << "error";
    // IPv6: an address, the same in brackets, a name with only an IPv6 address,
    // and a name whose IPv6 address (first in the system's order) refuses, so
    // that its IPv4 address answers.
    QTest::newRow("whois-v6-address")  << "2001:db8::43" << "43" << whoisAnswer << "Data received" << "2001:db8::43";
    QTest::newRow("whois-v6-brackets") << "[2001:db8::43]" << "43" << whoisAnswer << "Data received" << "2001:db8::43";
    QTest::newRow("whois-v6-name")     << "whois6.qvx.test" << "43" << whoisAnswer << "Data received" << "2001:db8::43";
    QTest::newRow("whois-dual-name")   << "whois-dual.qvx.test" << "43" << whoisAnswer << "Data received" << "127.0.0.2";
    // Every address refused: the error names the server as typed, with its port.
    QTest::newRow("whois-v6-refused")  << "::1" << "43" << "" << "Error: unable to connect/find host: [::1]:43" << "error";
    // clang-format on
}

void TstQueryExchange::answer() {
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, answer);
    QFETCH(QString, status);
    QFETCH(QString, resolved);
    Query query(server, port, QStringLiteral("someone"));
    QTRY_VERIFY_WITH_TIMEOUT(query.run->Ended(), 20000);
    QCOMPARE(query.log.Answer(), answer);
    QCOMPARE(query.log.Status(), status);
    QCOMPARE(query.log.Resolved(), resolved);
}

// A server given by name is looked up off the exchange's thread: a stop ends
// a lookup that the name server does not answer at once, not when the
// resolver gives up.
void TstQueryExchange::stopEndsServerLookup() {
    UdpResponder silent("127.0.0.1", 53);
    QVERIFY2(silent.IsOpen(), "127.0.0.1:53 is taken");
    Query query(QStringLiteral("slow.qvx.test"), QStringLiteral("43"), QStringLiteral("someone"));
    QVERIFY(!silent.Receive(5000).isEmpty());
    QElapsedTimer stopping;
    stopping.start();
    query.run->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(query.run->Ended(), 10000);
    // The resolver of this namespace waits a whole second for its server.
    QVERIFY2(stopping.elapsed() < 500, qPrintable(QString::number(stopping.elapsed())));
    QCOMPARE(query.log.Answer(), QString());
}

QTEST_GUILESS_MAIN(TstQueryExchange)
#include "tst_queryexchange.moc"
