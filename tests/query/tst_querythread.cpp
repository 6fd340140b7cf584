#include "query/QueryAnswer.h"
#include "tabs/query/QueryThread.h"
#include "ui/widgets/TStatusBar.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

// The query workers against Debian's fingerd on 127.0.0.1:79 and [::1]:79 and the scripted
// servers of tests/peers/queryd.py, inside the test's own network namespace.
namespace {

const QString ChunkedAnswer =
    QStringLiteral(u"Domain Name: QVX.TEST\nRegistrar: Quorvix Test Registry\nStatus: "
                   u"active\nCreated: 2026-01-01\nUpdated: 2026-06-01\nContact: Caf\u00e9 "
                   u"R\u00e9seau\nTail without line end");

struct TTab {
    QPlainTextEdit memo;
    TStatusBar bar;
    TTab() {
        bar.AddLabel(QStringLiteral("Resolved"));
        bar.AddText(90, Qt::AlignHCenter);
        bar.AddLabel(QStringLiteral("Status"));
        bar.AddText(350);
    }
    QString Resolved() const { return bar.PanelText(1); }
    QString Status() const { return bar.PanelText(3); }
};

struct TRun {
    std::shared_ptr<TWorkerLife> life;
    bool succeeded = false;
    bool doneRan = false;
};

TQueryThread *NewWorker(const QString &tool) {
    if (tool == QLatin1String("finger"))
        return new Thread_Finger;
    return new Thread_Whois;
}

// Starts a worker the way the tab does; `run` learns its end.
TQueryThread *Start(const QString &tool, const QString &server, const QString &query, TTab &tab, TRun &run) {
    TQueryThread *worker = NewWorker(tool);
    worker->QueryText = query;
    worker->ServerHost = server;
    worker->ResultMemo = &tab.memo;
    worker->StatusBar = &tab.bar;
    worker->OnTerminate = [worker, &run] {
        run.succeeded = worker->Succeeded;
        run.doneRan = true;
    };
    run.life = worker->Life();
    worker->Resume();
    return worker;
}

// The lines that the scripted servers logged for one address and port.
QStringList ServerLog(const QString &kind, const QString &endpoint) {
    QFile file(qEnvironmentVariable("QVX_QUERYD_LOG"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    const QString prefix = kind + QLatin1Char(' ') + endpoint;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(prefix.toLatin1()))
            lines << QString::fromLatin1(line);
    return lines;
}

// The bytes of the last non-empty query that a scripted server received.
QByteArray LastQuery(const QString &endpoint) {
    const QStringList lines = ServerLog(QStringLiteral("query"), endpoint);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString hex = it->section(QLatin1Char(' '), 2);
        if (!hex.isEmpty())
            return QByteArray::fromHex(hex.toLatin1());
    }
    return {};
}

} // namespace

class TstQueryThread : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answer_data();
    void answer();
    void queryOnTheWire_data();
    void queryOnTheWire();
    void stopEndsNeverClosingServer_data();
    void stopEndsNeverClosingServer();
    void floodStopsAtMemoLimit_data();
    void floodStopsAtMemoLimit();
};

void TstQueryThread::initTestCase() {
    if (qEnvironmentVariable("QVX_QUERYD_LOG").isEmpty())
        QSKIP("the scripted query servers are not running (run through ctest)");
}

void TstQueryThread::answer_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("query");
    // The memo's text before the run: an answer is appended to it.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<bool>("succeeded");

    const QString fingerAnswer =
        QStringLiteral("Plan:\nTesting the Finger tab of Quorvix.\nSecond line of the plan.\n");
    // clang-format off
    // The real fingerd answers in CR LF lines; the memo shows plain lines.
    QTest::newRow("finger-real-user")     << "finger" << "127.0.0.1" << "qvxfinger" << "" << fingerAnswer
                                          << "Data received" << "127.0.0.1" << true;
    QTest::newRow("finger-real-user-v6")  << "finger" << "::1" << "qvxfinger" << "" << fingerAnswer
                                          << "Data received" << "::1" << true;
    QTest::newRow("finger-chunks-joined") << "finger" << "127.0.0.2" << "anyone" << "" << ChunkedAnswer
                                          << "Data received" << "127.0.0.2" << true;
    QTest::newRow("whois-chunks-joined")  << "whois" << "127.0.0.2" << "qvx.test" << "" << ChunkedAnswer
                                          << "Data received" << "127.0.0.2" << true;
    QTest::newRow("whois-chunks-v6")      << "whois" << "2001:db8::43" << "qvx.test" << "" << ChunkedAnswer
                                          << "Data received" << "2001:db8::43" << true;
    QTest::newRow("whois-appends")        << "whois" << "127.0.0.2" << "qvx.test" << "Earlier answer\n"
                                          << QString("Earlier answer\n" + ChunkedAnswer)
                                          << "Data received" << "127.0.0.2" << true;
    // A UTF-8 answer, characters split across chunks: shown as written.
    QTest::newRow("finger-utf8")          << "finger" << "127.0.0.8" << "anyone" << ""
                                          << QStringLiteral(u"Nom: Caf\u00e9 R\u00e9seau \u20ac\nFin")
                                          << "Data received" << "127.0.0.8" << true;
    // A close without data: the memo stays as it was and nothing succeeded.
    QTest::newRow("whois-empty-answer")   << "whois" << "127.0.0.3" << "qvx.test" << "Kept\n" << "Kept\n"
                                          << "Data received" << "127.0.0.3" << false;
    QTest::newRow("finger-empty-answer")  << "finger" << "127.0.0.3" << "someone" << "" << ""
                                          << "Data received" << "127.0.0.3" << false;
    // Nothing listens on 127.0.0.6: the attempt is refused, which is a failure
    // to connect and not the end of an empty answer.
    QTest::newRow("finger-refused")       << "finger" << "127.0.0.6" << "someone" << "" << ""
                                          << "Error: unable to connect/find host: 127.0.0.6:79" << "error" << false;
    QTest::newRow("whois-refused")        << "whois" << "127.0.0.6" << "qvx.test" << "" << ""
                                          << "Error: unable to connect/find host: 127.0.0.6:43" << "error" << false;
    // An IPv6 server is written in brackets beside its port.
    QTest::newRow("whois-refused-v6")     << "whois" << "::1" << "qvx.test" << "" << ""
                                          << "Error: unable to connect/find host: [::1]:43" << "error" << false;
    // A name that does not resolve fails inside the connect: no peer to show.
    QTest::newRow("whois-unknown-name")   << "whois" << "no-such-server.invalid" << "qvx.test" << "" << ""
                                          << "Error: unable to connect/find host: no-such-server.invalid:43" << "" << false;
    QTest::newRow("finger-invalid-ip")    << "finger" << "127.0.0.300" << "someone" << "" << ""
                                          << "Error: unable to connect/find host: 127.0.0.300:79" << "" << false;
    // clang-format on
}

void TstQueryThread::answer() {
    QFETCH(QString, tool);
    QFETCH(QString, server);
    QFETCH(QString, query);
    QFETCH(QString, before);
    QFETCH(QString, memo);
    QFETCH(QString, status);
    QFETCH(QString, resolved);
    QFETCH(bool, succeeded);

    TTab tab;
    tab.memo.setPlainText(before);
    tab.bar.SetPanelText(1, QStringLiteral("stale"));
    tab.bar.SetPanelText(3, QStringLiteral("stale"));
    TRun run;
    Start(tool, server, query, tab, run);
    QTRY_VERIFY_WITH_TIMEOUT(run.life->Ended(), 20000);

    QVERIFY(run.doneRan);
    QCOMPARE(run.succeeded, succeeded);
    QCOMPARE(tab.Status(), status);
    QCOMPARE(tab.Resolved(), resolved);
    if (tool == QLatin1String("finger") &&
        (server == QLatin1String("127.0.0.1") || server == QLatin1String("::1"))) {
        // The real answer also names the user and the home directory.
        const QString shown = tab.memo.toPlainText();
        QVERIFY2(shown.startsWith(QStringLiteral("Login: qvxfinger")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Name: Quorvix Finger Test\n")), qPrintable(shown));
        QVERIFY2(shown.endsWith(memo), qPrintable(shown));
        QVERIFY(!shown.contains(QLatin1Char('\r')));
    } else {
        QCOMPARE(tab.memo.toPlainText(), memo);
    }
}

void TstQueryThread::queryOnTheWire_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("wire");

    // clang-format off
    QTest::newRow("whois-plain")          << "whois" << "qvx.test" << QByteArray("qvx.test\n");
    // Blanks before, inside and after are kept: the text is sent as typed.
    QTest::newRow("whois-blanks-kept")    << "whois" << "  -T dn  qvx.test " << QByteArray("  -T dn  qvx.test \n");
    QTest::newRow("finger-symbols")       << "finger" << "/W user@host*?\"'" << QByteArray("/W user@host*?\"'\n");
    QTest::newRow("finger-byte-above-127") << "finger" << QStringLiteral(u"caf\u00e9") << QByteArray("caf\xe9\n");
    // clang-format on
}

void TstQueryThread::queryOnTheWire() {
    QFETCH(QString, tool);
    QFETCH(QString, query);
    QFETCH(QByteArray, wire);

    TTab tab;
    TRun run;
    Start(tool, QStringLiteral("127.0.0.3"), query, tab, run);
    QTRY_VERIFY_WITH_TIMEOUT(run.life->Ended(), 20000);
    QCOMPARE(tab.Status(), QStringLiteral("Data received"));
    const QString endpoint = QStringLiteral("127.0.0.3:") + (tool == QLatin1String("finger") ? "79" : "43");
    QCOMPARE(LastQuery(endpoint), wire);
}

void TstQueryThread::stopEndsNeverClosingServer_data() {
    QTest::addColumn<QString>("tool");
    // The server sends nothing at all to this query.
    QTest::addColumn<bool>("silent");
    QTest::newRow("whois-hold-stop") << "whois" << false;
    QTest::newRow("finger-hold-stop") << "finger" << false;
    QTest::newRow("whois-silent-hold-stop") << "whois" << true;
}

void TstQueryThread::stopEndsNeverClosingServer() {
    QFETCH(QString, tool);
    QFETCH(bool, silent);
    const QString endpoint = QStringLiteral("127.0.0.4:") + (tool == QLatin1String("finger") ? "79" : "43");
    const qsizetype closesBefore = ServerLog(QStringLiteral("close"), endpoint).size();
    const qsizetype queriesBefore = ServerLog(QStringLiteral("query"), endpoint).size();

    TTab tab;
    TRun run;
    const QString query = silent ? QStringLiteral("silent") : QStringLiteral("held");
    TQueryThread *worker = Start(tool, QStringLiteral("127.0.0.4"), query, tab, run);
    if (silent) {
        QTRY_COMPARE_WITH_TIMEOUT(ServerLog(QStringLiteral("query"), endpoint).size(), queriesBefore + 1,
                                  10000);
        QCOMPARE(tab.Status(), QStringLiteral("Querying server..."));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(tab.memo.toPlainText(),
                                  QStringLiteral("Hold: this server keeps the connection open\n"), 10000);
        QCOMPARE(tab.Status(), QStringLiteral("Receiving data..."));
    }
    QVERIFY(!run.life->Ended());

    worker->RequestTerminate(); // what the tab's Stop does
    QTRY_VERIFY_WITH_TIMEOUT(run.life->Ended(), 10000);
    QCOMPARE(tab.Status(), QStringLiteral("Stopped"));
    QCOMPARE(run.succeeded, !silent);
    QCOMPARE(tab.memo.toPlainText().isEmpty(), silent);
    // The client, not the server, ended the connection.
    QTRY_COMPARE_WITH_TIMEOUT(ServerLog(QStringLiteral("close"), endpoint).size(), closesBefore + 1, 10000);
}

void TstQueryThread::floodStopsAtMemoLimit_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<qsizetype>("shownSize");
    QTest::addColumn<QString>("start");

    const qsizetype limit = TQueryAnswer::DefaultLimit;
    // Lines of 62 characters and CR LF: one character less per 64 bytes.
    QTest::newRow("flood-lines") << "127.0.0.5" << qsizetype(limit - limit / 64) << "Flood: xxxx";
    // One endless line: broken every 4096 characters, so the memo stays quick.
    QTest::newRow("flood-one-line") << "127.0.0.7"
                                    << qsizetype(limit + limit / TQueryAnswer::DefaultMaxLineLength - 1)
                                    << QString(TQueryAnswer::DefaultMaxLineLength, QLatin1Char('x')) +
                                           "\nxxx";
}

void TstQueryThread::floodStopsAtMemoLimit() {
    QFETCH(QString, server);
    QFETCH(qsizetype, shownSize);
    QFETCH(QString, start);
    const QString endpoint = server + QStringLiteral(":79");
    const qsizetype closesBefore = ServerLog(QStringLiteral("close"), endpoint).size();
    TTab tab;
    TRun run;
    Start(QStringLiteral("finger"), server, QStringLiteral("flood"), tab, run);
    QTRY_VERIFY_WITH_TIMEOUT(run.life->Ended(), 60000);

    QCOMPARE(tab.Status(),
             QStringLiteral("Memo limit reached: only the first 1024 KB of the answer are shown"));
    QVERIFY(run.succeeded);
    const QString shown = tab.memo.toPlainText();
    QCOMPARE(shown.size(), shownSize);
    QVERIFY(shown.startsWith(start));
    // The client ended the connection; the server did not stop by itself.
    QTRY_COMPARE_WITH_TIMEOUT(ServerLog(QStringLiteral("close"), endpoint).size(), closesBefore + 1, 10000);
}

QTEST_MAIN(TstQueryThread)
#include "tst_querythread.moc"
