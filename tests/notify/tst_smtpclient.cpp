#include "PeerLog.h"
#include "notify/SmtpCli.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The SMTP client against the scripted servers of tests/peers/smtpfaults.py,
// each misbehaving in its own way, on the loopback of the test's namespace.
class TstSmtpClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void greetingRefused();
    void multiLineRepliesEndOnce();
    void envelope_data();
    void envelope();
    void bodyOnTheWire();
    void unsafeAddressSendsNothing_data();
    void unsafeAddressSendsNothing();
    void silentServer_data();
    void silentServer();
    void endlessReplyLine();
    void endlessMultiLineReply();
    void unsolicitedClose();
    void connectFailures_data();
    void connectFailures();
    void abortDuringRequest();
    void attachmentAllBytes();

private:
    struct TDone {
        TSmtpRequest Request;
        int Error;
    };
    std::unique_ptr<TSmtpCli> m_client;
    QList<TDone> m_done;
    // Runs `request` and waits for its request-done; false when it threw.
    bool Run(void (TCustomSmtpClient::*request)(), int timeoutMs = 5000);
    QList<QByteArray> Commands(const QString &addr) const;
};

void TstSmtpClient::initTestCase() {
    if (qEnvironmentVariableIsEmpty("QVX_SMTPFAULTS_LOG")) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the scripted SMTP servers are not running");
        QSKIP("the scripted SMTP servers are not running (run through ctest)");
    }
}

void TstSmtpClient::init() {
    m_done.clear();
    m_client = std::make_unique<TSmtpCli>();
    m_client->WaitTimeoutMs = 3000;
    m_client->SignOn = QStringLiteral("client.qvx.test");
    m_client->OnRequestDone = [this](TCustomSmtpClient *, TSmtpRequest request, int error) {
        m_done << TDone{request, error};
    };
}

bool TstSmtpClient::Run(void (TCustomSmtpClient::*request)(), int timeoutMs) {
    const qsizetype before = m_done.size();
    try {
        ((*m_client).*request)();
    } catch (const SmtpException &) {
        return false;
    }
    [&] { QTRY_COMPARE_WITH_TIMEOUT(m_done.size(), before + 1, timeoutMs); }();
    return m_done.size() == before + 1;
}

// The command lines a server received, without the message data.
QList<QByteArray> TstSmtpClient::Commands(const QString &addr) const {
    QList<QByteArray> commands;
    bool inData = false;
    for (const QByteArray &line : FaultsLog(addr).Lines) {
        if (inData) {
            inData = line != ".";
            continue;
        }
        commands << line;
        inData = line == "DATA";
    }
    return commands;
}

void TstSmtpClient::greetingRefused() {
    m_client->Host = QStringLiteral("127.0.0.20");
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QCOMPARE(m_done.last().Request, smtpOpen);
    QCOMPARE(m_done.last().Error, 554);
    QCOMPARE(m_client->ErrorMessage(), QStringLiteral("554 No service here"));
    QCOMPARE(m_client->State(), smtpReady);
    QVERIFY(!m_client->Connected());
    QTRY_VERIFY_WITH_TIMEOUT(FaultsLog(QStringLiteral("127.0.0.20")).Closed, 3000);
    // Nothing was said after the refusal.
    QVERIFY(FaultsLog(QStringLiteral("127.0.0.20")).Lines.isEmpty());
}

void TstSmtpClient::multiLineRepliesEndOnce() {
    m_client->Host = QStringLiteral("127.0.0.21");
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QCOMPARE(m_done.last().Error, 0);
    // The greeting and the HELO reply have three lines each: had a line
    // other than the last ended a step, the QUIT would have gone out early or
    // a second request-done would have come.
    QVERIFY(Run(&TCustomSmtpClient::Quit));
    QCOMPARE(m_done.size(), 2);
    QCOMPARE(m_done.at(1).Request, smtpQuit);
    QCOMPARE(m_done.at(1).Error, 0);
    QCOMPARE(m_client->LastResponse(), QStringLiteral("221 bye"));
    QCOMPARE(Commands(QStringLiteral("127.0.0.21")), QList<QByteArray>({"HELO client.qvx.test", "QUIT"}));
}

void TstSmtpClient::envelope_data() {
    QTest::addColumn<QString>("fromName");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QList<QByteArray>>("commands");
    const QStringList admin{QStringLiteral("admin@qvx.test")};
    // clang-format off
    QTest::newRow("from-bare") << " monitor@qvx.test " << admin
        << QList<QByteArray>{"MAIL FROM:<monitor@qvx.test>", "RCPT TO:<admin@qvx.test>"};
    // Brackets given: sent trimmed, otherwise as it is.
    QTest::newRow("from-bracketed") << " Quorvix <monitor@qvx.test> " << admin
        << QList<QByteArray>{"MAIL FROM:Quorvix <monitor@qvx.test>", "RCPT TO:<admin@qvx.test>"};
    QTest::newRow("rcpt-two-in-order") << "monitor@qvx.test"
        << QStringList{QStringLiteral("one@qvx.test"), QStringLiteral("<two@qvx.test>")}
        << QList<QByteArray>{"MAIL FROM:<monitor@qvx.test>", "RCPT TO:<one@qvx.test>",
                             "RCPT TO:<two@qvx.test>"};
    // clang-format on
}

void TstSmtpClient::envelope() {
    QFETCH(QString, fromName);
    QFETCH(QStringList, recipients);
    QFETCH(QList<QByteArray>, commands);
    m_client->Host = QStringLiteral("127.0.0.21");
    m_client->FromName = fromName;
    m_client->RcptName = recipients;
    m_client->MailMessage << QStringLiteral("Body");
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QVERIFY(Run(&TCustomSmtpClient::Mail));
    QCOMPARE(m_done.last().Request, smtpMail);
    QCOMPARE(m_done.last().Error, 0);
    QVERIFY(Run(&TCustomSmtpClient::Quit));
    QList<QByteArray> expected{"HELO client.qvx.test"};
    expected << commands << "DATA"
             << "QUIT";
    QCOMPARE(Commands(QStringLiteral("127.0.0.21")), expected);
}

// The data as it goes on the wire: header, dot-stuffing, line breaks of every
// kind split, long lines split.
void TstSmtpClient::bodyOnTheWire() {
    m_client->Host = QStringLiteral("127.0.0.21");
    m_client->FromName = QStringLiteral("monitor@qvx.test");
    m_client->RcptName << QStringLiteral("admin@qvx.test");
    m_client->HdrFrom = QStringLiteral("Quorvix <monitor@qvx.test>");
    m_client->HdrTo = QStringLiteral("admin@qvx.test\r\nBcc: evil@qvx.test");
    m_client->HdrSubject = QStringLiteral("Down\nRCPT TO:<evil@qvx.test>");
    m_client->MailMessage << QStringLiteral(".hidden") << QStringLiteral(".")
                          << QStringLiteral("a\r\n.\r\nMAIL FROM:<evil@qvx.test>\rb\nc")
                          << QString(2000, QLatin1Char('x'));
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QVERIFY(Run(&TCustomSmtpClient::Mail));
    QCOMPARE(m_done.last().Error, 0);
    const QList<QByteArray> lines = FaultsLog(QStringLiteral("127.0.0.21")).Lines;
    const qsizetype data = lines.indexOf("DATA");
    QVERIFY(data > 0);
    const QList<QByteArray> sent = lines.mid(data + 1);
    QCOMPARE(sent.size(), 8 + 11);
    QCOMPARE(sent.at(0), QByteArray("From: Quorvix <monitor@qvx.test>"));
    QCOMPARE(sent.at(1), QByteArray("To: admin@qvx.test Bcc: evil@qvx.test"));
    QCOMPARE(sent.at(2), QByteArray("Subject: Down RCPT TO:<evil@qvx.test>"));
    QCOMPARE(sent.at(3), QByteArray("Sender: Quorvix <monitor@qvx.test>"));
    QCOMPARE(sent.at(4), QByteArray("Mime-Version: 1.0"));
    QCOMPARE(sent.at(5), QByteArray("Content-Type: text/plain; charset=\"utf-8\""));
    QVERIFY(sent.at(6).startsWith("Date: "));
    QCOMPARE(sent.at(7), QByteArray());
    const QList<QByteArray> body = sent.mid(8);
    QCOMPARE(body, QList<QByteArray>({"..hidden", "..", "a", "..", "MAIL FROM:<evil@qvx.test>", "b", "c",
                                      QByteArray(998, 'x'), QByteArray(998, 'x'), QByteArray(4, 'x'), "."}));
    // One transaction: the body's "." and "MAIL FROM" started nothing.
    QCOMPARE(lines.count("DATA"), 1);
}

void TstSmtpClient::unsafeAddressSendsNothing_data() {
    QTest::addColumn<QString>("fromName");
    QTest::addColumn<QString>("recipient");
    // clang-format off
    QTest::newRow("from-crlf") << "a@qvx.test>\r\nRCPT TO:<evil@qvx.test" << "admin@qvx.test";
    QTest::newRow("from-lf") << "a@qvx.test\nRSET" << "admin@qvx.test";
    QTest::newRow("rcpt-cr") << "a@qvx.test" << "admin@qvx.test\rDATA";
    QTest::newRow("rcpt-nul") << "a@qvx.test" << QString(QStringLiteral("admin@qvx.test") + QChar(0));
    // clang-format on
}

void TstSmtpClient::unsafeAddressSendsNothing() {
    QFETCH(QString, fromName);
    QFETCH(QString, recipient);
    m_client->Host = QStringLiteral("127.0.0.21");
    m_client->FromName = fromName;
    m_client->RcptName << recipient;
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QVERIFY(Run(&TCustomSmtpClient::Mail));
    QCOMPARE(m_done.last().Request, smtpMail);
    QCOMPARE(m_done.last().Error, 500);
    QVERIFY(m_client->LastResponse().startsWith(QStringLiteral("500 ")));
    QVERIFY(Run(&TCustomSmtpClient::Quit));
    QCOMPARE(Commands(QStringLiteral("127.0.0.21")), QList<QByteArray>({"HELO client.qvx.test", "QUIT"}));
}

void TstSmtpClient::silentServer_data() {
    QTest::addColumn<QString>("host");
    // clang-format off
    QTest::newRow("never-greets") << "127.0.0.25";
    QTest::newRow("greets-then-silent") << "127.0.0.22";
    // clang-format on
}

// Each wait is bounded: a server that stops talking aborts the request.
void TstSmtpClient::silentServer() {
    QFETCH(QString, host);
    m_client->Host = host;
    m_client->WaitTimeoutMs = 600;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_done.last().Request, smtpOpen);
    QCOMPARE(m_done.last().Error, 426);
    // Not the words of a user's Abort: nobody aborted, the server was silent.
    QCOMPARE(m_client->LastResponse(), QStringLiteral("426 No answer from the server within 600 ms"));
    QVERIFY(!m_client->Connected());
}

void TstSmtpClient::endlessReplyLine() {
    m_client->Host = QStringLiteral("127.0.0.23");
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QCOMPARE(m_done.last().Error, 500);
    QVERIFY2(m_client->LastResponse().startsWith(QStringLiteral("500 Reply line longer")),
             qPrintable(m_client->LastResponse()));
    QVERIFY(!m_client->Connected());
}

// A greeting of "220-" lines without end: cut off after a bound of lines,
// long before the wait for the greeting runs out.
void TstSmtpClient::endlessMultiLineReply() {
    m_client->Host = QStringLiteral("127.0.0.26");
    m_client->WaitTimeoutMs = 30000;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Run(&TCustomSmtpClient::Open, 30000));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_done.last().Error, 500);
    QCOMPARE(m_client->LastResponse(), QStringLiteral("500 Reply longer than 200 lines"));
    QVERIFY(!m_client->Connected());
}

// "421" unasked, then the close: recorded, never thrown from the socket's
// event; the next command finds the client unconnected.
void TstSmtpClient::unsolicitedClose() {
    m_client->Host = QStringLiteral("127.0.0.24");
    m_client->FromName = QStringLiteral("monitor@qvx.test");
    m_client->RcptName << QStringLiteral("admin@qvx.test");
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QCOMPARE(m_done.last().Error, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_client->Connected(), 3000);
    QCOMPARE(m_client->LastResponse(), QStringLiteral("421 Shutting down"));
    QCOMPARE(m_client->State(), smtpReady);
    try {
        m_client->Mail();
        QFAIL("Mail on an unconnected client did not refuse");
    } catch (const SmtpException &e) {
        QCOMPARE(e.Message(), QStringLiteral("SMTP component not connected"));
    }
    // Quit has nothing to say goodbye to and ends at once.
    QVERIFY(Run(&TCustomSmtpClient::Quit));
    QCOMPARE(m_done.last().Error, 0);
}

void TstSmtpClient::connectFailures_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("response");
    // clang-format off
    QTest::newRow("port-refused") << "127.0.0.1" << "1" << "500 Connection refused (Winsock error #10061)";
    QTest::newRow("host-empty") << "" << "25" << "500 Invalid argument (Winsock error #10022)";
    QTest::newRow("host-unknown") << "missing.qvx.test" << "25" << "500 ";
    QTest::newRow("port-bad") << "127.0.0.21" << "smtpx" << "500 connect: WSocketResolvePort";
    // clang-format on
}

void TstSmtpClient::connectFailures() {
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, response);
    m_client->Host = host;
    m_client->Port = port;
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QCOMPARE(m_done.last().Request, smtpOpen);
    QCOMPARE(m_done.last().Error, 500);
    QVERIFY2(m_client->LastResponse().startsWith(response), qPrintable(m_client->LastResponse()));
    QCOMPARE(m_client->State(), smtpReady);
    // The mail thread goes on with Mail: refused before anything is sent.
    m_client->RcptName << QStringLiteral("admin@qvx.test");
    QVERIFY(!Run(&TCustomSmtpClient::Mail));
}

void TstSmtpClient::abortDuringRequest() {
    m_client->Host = QStringLiteral("127.0.0.22");
    m_client->Open();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->State(), smtpWaitingResponse, 3000);
    m_client->Abort();
    QCOMPARE(m_client->State(), smtpReady);
    QCOMPARE(m_client->LastResponse(), QStringLiteral("426 Operation aborted."));
    QTRY_COMPARE_WITH_TIMEOUT(m_done.size(), 1, 3000);
    QCOMPARE(m_done.last().Request, smtpOpen);
    QCOMPARE(m_done.last().Error, 426);
}

void TstSmtpClient::attachmentAllBytes() {
    QTemporaryDir dir;
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const QString path = dir.filePath(QStringLiteral("all bytes.bin"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(all);
    }
    try {
        m_client->SetEmailFiles({dir.filePath(QStringLiteral("missing.bin"))});
        QFAIL("a missing file was taken");
    } catch (const SmtpException &e) {
        QVERIFY(e.Message().startsWith(QStringLiteral("File not found '")));
        QVERIFY(e.Message().contains(QStringLiteral("missing.bin")));
    }
    m_client->SetEmailFiles({path});
    m_client->Host = QStringLiteral("127.0.0.21");
    m_client->FromName = QStringLiteral("monitor@qvx.test");
    m_client->RcptName << QStringLiteral("admin@qvx.test");
    m_client->MailMessage << QStringLiteral("See the file.");
    QVERIFY(Run(&TCustomSmtpClient::Open));
    QVERIFY(Run(&TCustomSmtpClient::Mail));
    QCOMPARE(m_done.last().Error, 0);

    const QList<QByteArray> lines = FaultsLog(QStringLiteral("127.0.0.21")).Lines;
    const qsizetype type = lines.indexOf("Content-Type: multipart/mixed;");
    QVERIFY(type > 0);
    const QByteArray param = lines.at(type + 1);
    QVERIFY2(param.startsWith("\tboundary=\"= Multipart Boundary ") && param.endsWith('"'), param);
    const QByteArray boundary = param.mid(11, param.size() - 12);
    QVERIFY(lines.contains("--" + boundary));
    QVERIFY(lines.contains("--" + boundary + "--"));
    QVERIFY(lines.contains("See the file."));
    QVERIFY(lines.contains("\tfilename=\"all bytes.bin\""));
    const qsizetype encoding = lines.indexOf("Content-Transfer-Encoding: base64");
    QVERIFY(encoding > 0);
    const qsizetype start = lines.indexOf(QByteArray(), encoding) + 1;
    QVERIFY(start > 0);
    QByteArray decoded;
    for (qsizetype i = start; i < lines.size() && !lines.at(i).isEmpty(); ++i) {
        QVERIFY(lines.at(i).size() <= 76);
        decoded += QByteArray::fromBase64(lines.at(i), QByteArray::AbortOnBase64DecodingErrors);
    }
    QCOMPARE(decoded, all);
}

QTEST_GUILESS_MAIN(TstSmtpClient)
#include "tst_smtpclient.moc"
