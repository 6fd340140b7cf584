#include "NotificationServer.h"
#include "PeerLog.h"
#include "app/OptionForm.h"
#include "app/TForm1.h"
#include "app/ToolController.h"
#include "core/SysHelpers.h"
#include "desktop/DBusNotifier.h"
#include "icmp/PingTrack.h"
#include "notify/DesktopNotifier.h"
#include "notify/NetSendClient.h"
#include "notify/Notification.h"
#include "notify/NotifySenders.h"
#include "notify/Proceduresnotification_netsend.h"
#include "notify/Proceduresnotification_smtp.h"
#include "tabs/icmp/PingTrackTab.h"
#include "tabs/portscan/PortScanFullDataForm.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TListView.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The notification channels against real receivers in the test's namespace:
// Samba's smbd for network messages (tests/peers/peer-smbd.sh), aiosmtpd for
// mail (peer-aiosmtpd.sh), a veth network where 203.0.113.99 never answers
// (peer-blackhole.sh), and the scripted servers for a silent peer; a
// notification server on a private session bus of the test's own for the
// desktop, and a script that records its arguments for the command. The IP
// monitor pings through the echo service copied beside this program.
namespace {

struct TMail {
    QStringList Envelope; // "helo X", "from X", "rcpt X"...
    QList<QByteArray> Header;
    QList<QByteArray> Body;
};

// The mails that aiosmtpd accepted, in order.
QList<TMail> Mails() {
    const QDir dir(qEnvironmentVariable("QVX_SMTP_MAILS"));
    QList<int> numbers;
    for (const QString &name : dir.entryList({QStringLiteral("*.done")}, QDir::Files))
        numbers << name.section(QLatin1Char('.'), 0, 0).toInt();
    std::sort(numbers.begin(), numbers.end());
    QList<TMail> mails;
    for (int n : std::as_const(numbers)) {
        TMail mail;
        QFile env(dir.filePath(QStringLiteral("%1.env").arg(n)));
        QFile eml(dir.filePath(QStringLiteral("%1.eml").arg(n)));
        if (!env.open(QIODevice::ReadOnly) || !eml.open(QIODevice::ReadOnly))
            continue;
        mail.Envelope = QString::fromUtf8(env.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QList<QByteArray> lines = eml.readAll().split('\n');
        for (QByteArray &line : lines)
            if (line.endsWith('\r'))
                line.chop(1);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        const qsizetype blank = lines.indexOf(QByteArray());
        mail.Header = lines.mid(0, blank);
        mail.Body = blank < 0 ? QList<QByteArray>() : lines.mid(blank + 1);
        mails << mail;
    }
    return mails;
}

struct TMessage {
    QString Text;
    QString From;
};

// The network messages that smbd delivered to its message command, in order.
QList<TMessage> Messages() {
    const QDir dir(qEnvironmentVariable("QVX_SMBD_MESSAGES"));
    QList<TMessage> messages;
    for (const QString &name : dir.entryList({QStringLiteral("*.text")}, QDir::Files, QDir::Name)) {
        const QString base = dir.filePath(name.chopped(5));
        QFile text(base + QStringLiteral(".text"));
        QFile from(base + QStringLiteral(".from"));
        if (!text.open(QIODevice::ReadOnly) || !from.open(QIODevice::ReadOnly))
            continue;
        messages << TMessage{QString::fromUtf8(text.readAll()), QString::fromUtf8(from.readAll())};
    }
    return messages;
}

TTimeZoneState FixedZone(TDateTime) {
    TTimeZoneState zone;
    zone.mode = TTimeZoneState::Standard;
    zone.bias = -330;
    return zone;
}

const QString MonitorText =
    QStringLiteral("Server [203.0.113.99] Is unreacheable since 120 seconds (2 Pings where sended)");

} // namespace

class TstNotify : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void netSendStatus_data();
    void netSendStatus();
    void netSendCodePage();
    void testNetSendButton();
    void smtpTestButton();
    void unusableTestBox_data();
    void unusableTestBox();
    void injection_data();
    void injection();
    void bodyLines_data();
    void bodyLines();
    void notifyBothChannels();
    void testDesktopButton();
    void testCommandButton_data();
    void testCommandButton();
    void unreachable_data();
    void unreachable();
    void stopDuringSend();
    void monitorNotification_data();
    void monitorNotification();

private:
    QLineEdit *Edit(const char *name) const;
    void SetChannels(bool netSend, bool smtp);
    void SetBox(const char *name, bool on);
    // What each run of the recording command got, in the order of the runs.
    QStringList Recorded() const;
    QString Recorder() const { return m_config.filePath(QStringLiteral("record")); }
    void FillSmtp(const QString &host, const QString &port, const QString &from, const QString &to);
    void WaitSendersEnd(int timeoutMs);

    QTemporaryDir m_config;
    std::unique_ptr<TForm1> m_main;
    std::unique_ptr<TPortScanFullDataForm> m_fullData;
    std::unique_ptr<TOptionForm> m_options;
    TPrivateBus m_bus;
    TNotificationServer m_desktop;
    std::unique_ptr<TDBusNotifier> m_desktopClient;
};

void TstNotify::initTestCase() {
    if (qEnvironmentVariableIsEmpty("QVX_SMBD_MESSAGES") || qEnvironmentVariableIsEmpty("QVX_SMTP_MAILS")) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("smbd and aiosmtpd are not running");
        QSKIP("smbd and aiosmtpd are not running (run through ctest)");
    }
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    qvx::SetTimeZoneSource(FixedZone);
    qvx::SetNotificationWaits(1500, 3000);
    if (!TPrivateBus::Available()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("dbus-daemon is not installed");
        QSKIP("dbus-daemon is not installed");
    }
    const QString problem = m_bus.Start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(m_desktop.Serve(m_bus.Connect(QStringLiteral("desktop"))));
    QVERIFY(m_bus.Connect(QStringLiteral("program")).isConnected());
    m_desktopClient = std::make_unique<TDBusNotifier>(QStringLiteral("program"));
    SetDesktopNotifier(m_desktopClient.get());
    // Writes its arguments, one a line, to its own file in the recording folder.
    QVERIFY(QDir(m_config.path()).mkpath(QStringLiteral("runs")));
    QFile recorder(Recorder());
    QVERIFY(recorder.open(QIODevice::WriteOnly));
    recorder.write("#!/bin/sh\nout=\"$(dirname \"$0\")/runs/$(date +%s%N).$$\"\n"
                   "printf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    recorder.close();
    QVERIFY(
        recorder.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    m_main = std::make_unique<TForm1>();
    m_fullData = std::make_unique<TPortScanFullDataForm>();
    m_main->PortScanFullDataForm = m_fullData.get();
    m_options = std::make_unique<TOptionForm>(m_main.get());
}

void TstNotify::cleanupTestCase() {
    qvx::StopNotificationSenders(2000);
    m_options.reset();
    m_fullData.reset();
    m_main.reset();
    qvx::SetTimeZoneSource(nullptr);
    SetDesktopNotifier(nullptr);
    m_desktopClient.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    m_bus.Stop();
}

void TstNotify::init() {
    SetChannels(false, false);
    SetBox("UseDesktopNotification", false);
    SetBox("UseCommandNotification", false);
    Edit("NotifyCommand")->clear();
    m_desktop.Received.clear();
    Edit("NetSendHost")->clear();
    FillSmtp(QString(), QString(), QString(), QString());
}

void TstNotify::cleanup() {
    WaitSendersEnd(10000);
}

QLineEdit *TstNotify::Edit(const char *name) const {
    return m_options->findChild<QLineEdit *>(QString::fromLatin1(name));
}

void TstNotify::SetChannels(bool netSend, bool smtp) {
    for (auto [name, on] :
         {std::pair{"UseNetSendNotification", netSend}, std::pair{"UseSMTPNotification", smtp}}) {
        auto *box = m_options->findChild<QCheckBox *>(QString::fromLatin1(name));
        QVERIFY(box);
        if (box->isChecked() != on)
            box->click();
        QCOMPARE(box->isChecked(), on);
    }
}

void TstNotify::SetBox(const char *name, bool on) {
    auto *box = m_options->findChild<QCheckBox *>(QString::fromLatin1(name));
    QVERIFY(box);
    if (box->isChecked() != on)
        box->click();
    QCOMPARE(box->isChecked(), on);
}

QStringList TstNotify::Recorded() const {
    const QDir runs(m_config.filePath(QStringLiteral("runs")));
    QStringList recorded;
    for (const QString &name : runs.entryList(QDir::Files, QDir::Name)) {
        QFile file(runs.filePath(name));
        if (!name.endsWith(QStringLiteral(".part")) && file.open(QIODevice::ReadOnly))
            recorded << QString::fromUtf8(file.readAll()).chopped(1);
    }
    return recorded;
}

void TstNotify::FillSmtp(const QString &host, const QString &port, const QString &from, const QString &to) {
    Edit("SMTPHost")->setText(host);
    Edit("SMTPPort")->setText(port);
    Edit("SMTPFrom")->setText(from);
    Edit("SMTPTo")->setText(to);
}

void TstNotify::WaitSendersEnd(int timeoutMs) {
    QTRY_COMPARE_WITH_TIMEOUT(qvx::PendingNotificationSenders(), 0, timeoutMs);
}

void TstNotify::netSendStatus_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("status");
    // clang-format off
    QTest::newRow("smbd-by-address") << "Quorvix" << "127.0.0.1" << int(nsOk);
    QTest::newRow("smbd-by-name") << "Quorvix" << "localhost" << int(nsOk);
    QTest::newRow("smbd-no-sender") << "" << "127.0.0.1" << int(nsOk);
    QTest::newRow("host-empty") << "Quorvix" << "" << int(nsNameNotResolved);
    QTest::newRow("host-unknown") << "Quorvix" << "missing.qvx.test" << int(nsNameNotResolved);
    QTest::newRow("no-listener") << "Quorvix" << "127.0.0.3" << int(nsNoConnection);
    QTest::newRow("never-answers") << "Quorvix" << "203.0.113.99" << int(nsNoConnection);
    QTest::newRow("smbd-without-messenger") << "Quorvix" << "127.0.0.2" << int(nsMessageRefused);
    QTest::newRow("silent-peer") << "Quorvix" << "127.0.0.25" << int(nsTimeout);
    // clang-format on
}

void TstNotify::netSendStatus() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, status);
    const qsizetype before = Messages().size();
    const QString text = QStringLiteral("Status test to ") + to;
    QElapsedTimer clock;
    clock.start();
    quint16 result = 0xFFFF;
    NetSend(from, to, text, result);
    QCOMPARE(int(result), status);
    // The exchange is bounded.
    QVERIFY2(clock.elapsed() < qvx::NetSendWaitMs() + 1000, qPrintable(QString::number(clock.elapsed())));
    if (status != nsOk) {
        QCOMPARE(Messages().size(), before);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(Messages().size(), before + 1, 5000);
    QCOMPARE(Messages().last().Text, text);
    if (!from.isEmpty())
        QCOMPARE(Messages().last().From, from);
    else
        QVERIFY(!Messages().last().From.isEmpty());
}

// The text travels in code page 850; smbd turns it into UTF-8 for its
// command. What the code page lacks arrives as "?"; a long text is cut at
// the longest message sent.
void TstNotify::netSendCodePage() {
    const qsizetype before = Messages().size();
    QVERIFY(NetSend(QStringLiteral("Quorvix"), QStringLiteral("127.0.0.1"),
                    QString::fromUtf8("Caf\xc3\xa9 \xc3\x84rger \xe2\x82\xac ok")));
    const QString longText = QString(TNetSendClient::MaxMessageBytes + 100, QLatin1Char('m'));
    QVERIFY(NetSend(QStringLiteral("127.0.0.1"), longText));
    QTRY_COMPARE_WITH_TIMEOUT(Messages().size(), before + 2, 5000);
    QCOMPARE(Messages().at(before).Text, QString::fromUtf8("Caf\xc3\xa9 \xc3\x84rger ? ok"));
    QCOMPARE(Messages().at(before + 1).Text, longText.left(TNetSendClient::MaxMessageBytes));
}

void TstNotify::testNetSendButton() {
    SetChannels(true, false);
    const qsizetype before = Messages().size();
    Edit("NetSendHost")->setText(QStringLiteral("127.0.0.1"));
    m_options->findChild<QPushButton *>(QStringLiteral("TestNetSend"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(Messages().size(), before + 1, 5000);
    QCOMPARE(Messages().last().Text, QStringLiteral("Net Send test message from Quorvix"));
    QCOMPARE(Messages().last().From, QStringLiteral("Quorvix"));
    QVERIFY(m_options->findChild<QLabel *>(QStringLiteral("NotifyTestMessage"))->text().isEmpty());
}

// A new user's set-up: the port left empty is the SMTP port.
void TstNotify::smtpTestButton() {
    SetChannels(false, true);
    const qsizetype before = Mails().size();
    FillSmtp(QStringLiteral("127.0.0.1"), QString(), QStringLiteral("monitor@qvx.test"),
             QStringLiteral("admin@qvx.test"));
    m_options->findChild<QPushButton *>(QStringLiteral("SMTPTest"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(Mails().size(), before + 1, 5000);
    const TMail mail = Mails().last();
    QCOMPARE(mail.Envelope.size(), 3);
    QVERIFY(mail.Envelope.at(0).startsWith(QStringLiteral("helo ")));
    QVERIFY(mail.Envelope.at(0).size() > 5);
    QCOMPARE(mail.Envelope.mid(1),
             QStringList({QStringLiteral("from monitor@qvx.test"), QStringLiteral("rcpt admin@qvx.test")}));
    QCOMPARE(mail.Header.size(), 7);
    QCOMPARE(mail.Header.at(0), QByteArray("From: Quorvix <monitor@qvx.test>"));
    QCOMPARE(mail.Header.at(1), QByteArray("To: admin@qvx.test"));
    QCOMPARE(mail.Header.at(2), QByteArray("Subject: Email test message from Quorvix"));
    QCOMPARE(mail.Header.at(3), QByteArray("Sender: Quorvix <monitor@qvx.test>"));
    QCOMPARE(mail.Header.at(4), QByteArray("Mime-Version: 1.0"));
    QCOMPARE(mail.Header.at(5), QByteArray("Content-Type: text/plain; charset=\"utf-8\""));
    const QByteArray date = mail.Header.at(6);
    QVERIFY2(QRegularExpression(QStringLiteral("^Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d{1,2} "
                                               "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
                                               "\\d\\d:\\d\\d:\\d\\d \\+0530$"))
                 .match(QString::fromLatin1(date))
                 .hasMatch(),
             date);
    QCOMPARE(mail.Body, QList<QByteArray>{"Test Message"});
}

// The desktop's test: one notification from Quorvix, and the page says that
// the desktop took it.
void TstNotify::testDesktopButton() {
    SetBox("UseDesktopNotification", true);
    auto *message = m_options->findChild<QLabel *>(QStringLiteral("NotifyTestMessage"));
    m_options->findChild<QPushButton *>(QStringLiteral("TestDesktopNotify"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(message->text(), QStringLiteral("The desktop took the test notification."),
                              5000);
    QCOMPARE(m_desktop.Received.size(), 1);
    QCOMPARE(m_desktop.Received.first().AppName, QStringLiteral("Quorvix"));
    QCOMPARE(m_desktop.Received.first().Summary,
             QStringLiteral("Desktop notification test message from Quorvix"));
}

void TstNotify::testCommandButton_data() {
    QTest::addColumn<QString>("command"); // %1: the recording script
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("runs");
    // clang-format off
    QTest::newRow("records")   << "%1 --from quorvix" << "The test command ended." << 1;
    QTest::newRow("exit-1")    << "false"             << "The test command exited with status 1." << 0;
    QTest::newRow("missing")   << "%1-missing"        << "The test command could not start: " << 0;
    QTest::newRow("blank")     << "  "                << "Enter the command to run." << 0;
    // clang-format on
}

// The command's test runs it with the test text and says how it ended.
void TstNotify::testCommandButton() {
    QFETCH(QString, command);
    QFETCH(QString, said);
    QFETCH(int, runs);
    SetBox("UseCommandNotification", true);
    Edit("NotifyCommand")->setText(command.arg(Recorder()));
    const qsizetype before = Recorded().size();
    auto *message = m_options->findChild<QLabel *>(QStringLiteral("NotifyTestMessage"));
    message->setText(QStringLiteral("before"));
    m_options->findChild<QPushButton *>(QStringLiteral("TestNotifyCommand"))->click();
    QTRY_VERIFY2_WITH_TIMEOUT(message->text().startsWith(said), qPrintable(message->text()), 5000);
    WaitSendersEnd(5000);
    QCOMPARE(Recorded().size(), before + runs);
    if (runs > 0)
        QCOMPARE(Recorded().last(), QStringLiteral("--from\nquorvix\nCommand test message from Quorvix"));
}

void TstNotify::unusableTestBox_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("fields"); // NetSendHost or SMTP host, port, from, to
    // clang-format off
    QTest::newRow("netsend-no-host") << "TestNetSend" << QStringList{QStringLiteral("  ")};
    const QString host = QStringLiteral("127.0.0.1");
    const QString from = QStringLiteral("monitor@qvx.test");
    const QString to = QStringLiteral("admin@qvx.test");
    QTest::newRow("smtp-no-host") << "SMTPTest" << QStringList{QString(), QString(), from, to};
    QTest::newRow("smtp-no-from") << "SMTPTest" << QStringList{host, QString(), QString(), to};
    QTest::newRow("smtp-no-to") << "SMTPTest" << QStringList{host, QString(), from, QStringLiteral(" ")};
    QTest::newRow("smtp-port-word") << "SMTPTest" << QStringList{host, QStringLiteral("mail"), from, to};
    QTest::newRow("smtp-port-zero") << "SMTPTest" << QStringList{host, QStringLiteral("0"), from, to};
    QTest::newRow("smtp-port-big") << "SMTPTest" << QStringList{host, QStringLiteral("70000"), from, to};
    // clang-format on
}

void TstNotify::unusableTestBox() {
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    SetChannels(true, true);
    if (fields.size() == 1)
        Edit("NetSendHost")->setText(fields.at(0));
    else
        FillSmtp(fields.at(0), fields.at(1), fields.at(2), fields.at(3));
    auto *message = m_options->findChild<QLabel *>(QStringLiteral("NotifyTestMessage"));
    message->clear();
    m_options->findChild<QPushButton *>(button)->click();
    QVERIFY(!message->text().isEmpty());
    QCOMPARE(qvx::PendingNotificationSenders(), 0);
}

void TstNotify::injection_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("delivered");
    // clang-format off
    const QString from = QStringLiteral("monitor@qvx.test");
    const QString to = QStringLiteral("admin@qvx.test");
    QTest::newRow("from-crlf") << "monitor@qvx.test>\r\nRCPT TO:<evil@qvx.test" << to << MonitorText << false;
    QTest::newRow("from-lf") << "monitor@qvx.test\nRSET" << to << MonitorText << false;
    QTest::newRow("to-crlf") << from << "admin@qvx.test>\r\nRCPT TO:<evil@qvx.test" << MonitorText << false;
    QTest::newRow("to-cr") << from << "admin@qvx.test\rDATA" << MonitorText << false;
    QTest::newRow("subject-crlf") << from << to << "Down\r\nBcc: evil@qvx.test\r\n\r\nforged" << true;
    // clang-format on
}

// The options as a restored store sets them (any text), and a subject from
// the monitor (a host name from a hostile name server): one line each, and
// an address that could start a command stops the mail before it starts.
void TstNotify::injection() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, text);
    QFETCH(bool, delivered);
    SetChannels(false, true);
    FillSmtp(QStringLiteral("127.0.0.1"), QStringLiteral("25"), from, to);
    QCOMPARE(Edit("SMTPFrom")->text(), from);
    QCOMPARE(Edit("SMTPTo")->text(), to);
    const qsizetype before = Mails().size();
    Notify(m_main->TabSheet14->NotifyOptions(), text);
    WaitSendersEnd(5000);
    if (!delivered) {
        QCOMPARE(Mails().size(), before);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(Mails().size(), before + 1, 5000);
    const TMail mail = Mails().last();
    QCOMPARE(mail.Envelope.mid(1),
             QStringList({QStringLiteral("from monitor@qvx.test"), QStringLiteral("rcpt admin@qvx.test")}));
    QCOMPARE(mail.Header.size(), 7);
    QCOMPARE(mail.Header.at(2), QByteArray("Subject: Down Bcc: evil@qvx.test  forged"));
    QCOMPARE(mail.Body, QList<QByteArray>({"Down", "Bcc: evil@qvx.test", "", "forged"}));
}

void TstNotify::bodyLines_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QList<QByteArray>>("lines");
    // clang-format off
    QTest::newRow("dot-leading") << ".hidden" << QList<QByteArray>{".hidden"};
    QTest::newRow("dot-alone") << "." << QList<QByteArray>{"."};
    QTest::newRow("dot-then-command") << "text\r\n.\r\nMAIL FROM:<evil@qvx.test>"
        << QList<QByteArray>{"text", ".", "MAIL FROM:<evil@qvx.test>"};
    QTest::newRow("long-line") << QString(2500, QLatin1Char('z'))
        << QList<QByteArray>{QByteArray(998, 'z'), QByteArray(998, 'z'), QByteArray(504, 'z')};
    // clang-format on
}

// The receiver gets the lines as sent, in one transaction.
void TstNotify::bodyLines() {
    QFETCH(QString, body);
    QFETCH(QList<QByteArray>, lines);
    const qsizetype before = Mails().size();
    MailSendThread(QStringLiteral("monitor@qvx.test"), QStringLiteral("Quorvix"),
                   QStringLiteral("admin@qvx.test"), QStringLiteral("Body test"), body,
                   QStringLiteral("127.0.0.1"), QStringLiteral("25"));
    QTRY_COMPARE_WITH_TIMEOUT(Mails().size(), before + 1, 5000);
    WaitSendersEnd(5000);
    QCOMPARE(Mails().size(), before + 1);
    QCOMPARE(Mails().last().Body, lines);
}

// One notification, both channels: one message, one mail whose subject and
// body are the text. Notify itself returns at once.
void TstNotify::notifyBothChannels() {
    SetChannels(true, true);
    Edit("NetSendHost")->setText(QStringLiteral("127.0.0.1"));
    FillSmtp(QStringLiteral("127.0.0.1"), QString(), QStringLiteral("monitor@qvx.test"),
             QStringLiteral("admin@qvx.test"));
    const qsizetype mailsBefore = Mails().size();
    const qsizetype messagesBefore = Messages().size();
    QSignalSpy notified(TNotification::Instance(), &TNotification::Notified);
    QElapsedTimer clock;
    clock.start();
    Notify(m_main->TabSheet14->NotifyOptions(), MonitorText);
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(notified.size(), 1);
    QCOMPARE(notified.at(0).at(0).toString(), MonitorText);
    QTRY_COMPARE_WITH_TIMEOUT(Messages().size(), messagesBefore + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(Mails().size(), mailsBefore + 1, 5000);
    QCOMPARE(Messages().last().Text, MonitorText);
    QCOMPARE(Messages().last().From, QStringLiteral("Quorvix"));
    QCOMPARE(Mails().last().Header.at(2), QByteArray("Subject: ") + MonitorText.toUtf8());
    QCOMPARE(Mails().last().Body, QList<QByteArray>{MonitorText.toUtf8()});
    WaitSendersEnd(5000);
    QCOMPARE(Messages().size(), messagesBefore + 1);
    QCOMPARE(Mails().size(), mailsBefore + 1);
}

void TstNotify::unreachable_data() {
    QTest::addColumn<QString>("netSendHost");
    QTest::addColumn<QString>("smtpHost");
    QTest::addColumn<QString>("smtpPort");
    // clang-format off
    QTest::newRow("refused") << "127.0.0.3" << "127.0.0.1" << "2525";
    QTest::newRow("never-answers") << "203.0.113.99" << "203.0.113.99" << "25";
    QTest::newRow("unresolvable") << "missing.qvx.test" << "missing.qvx.test" << "";
    QTest::newRow("empty-host") << "" << "" << "";
    // clang-format on
}

// Nothing delivered, Notify returns at once and each sender ends within its
// bound.
void TstNotify::unreachable() {
    QFETCH(QString, netSendHost);
    QFETCH(QString, smtpHost);
    QFETCH(QString, smtpPort);
    SetChannels(true, true);
    Edit("NetSendHost")->setText(netSendHost);
    FillSmtp(smtpHost, smtpPort, QStringLiteral("monitor@qvx.test"), QStringLiteral("admin@qvx.test"));
    const qsizetype mailsBefore = Mails().size();
    const qsizetype messagesBefore = Messages().size();
    QElapsedTimer clock;
    clock.start();
    Notify(m_main->TabSheet14->NotifyOptions(), MonitorText);
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    // The empty host still starts its sends, which fail.
    QCOMPARE(qvx::PendingNotificationSenders(), 2);
    WaitSendersEnd(qvx::NetSendWaitMs() + 2000);
    QCOMPARE(Mails().size(), mailsBefore);
    QCOMPARE(Messages().size(), messagesBefore);
}

// The program's close during sends that would wait long: they are stopped and
// waited for, briefly.
void TstNotify::stopDuringSend() {
    qvx::SetNotificationWaits(60000, 60000);
    SetChannels(true, true);
    Edit("NetSendHost")->setText(QStringLiteral("203.0.113.99"));
    FillSmtp(QStringLiteral("203.0.113.99"), QString(), QStringLiteral("monitor@qvx.test"),
             QStringLiteral("admin@qvx.test"));
    Notify(m_main->TabSheet14->NotifyOptions(), MonitorText);
    const int connections = FaultsLog(QStringLiteral("127.0.0.22")).Connections;
    MailSendThread(QStringLiteral("monitor@qvx.test"), QStringLiteral("Quorvix"),
                   QStringLiteral("admin@qvx.test"), MonitorText, MonitorText, QStringLiteral("127.0.0.22"),
                   QStringLiteral("25"));
    QCOMPARE(qvx::PendingNotificationSenders(), 3);
    // Under way: the silent server has greeted and got the HELO.
    QTRY_VERIFY_WITH_TIMEOUT(FaultsLog(QStringLiteral("127.0.0.22")).Connections > connections, 5000);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(qvx::StopNotificationSenders(2000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(qvx::PendingNotificationSenders(), 0);
    qvx::SetNotificationWaits(1500, 3000);
}

void TstNotify::monitorNotification_data() {
    QTest::addColumn<bool>("netSend");
    QTest::addColumn<bool>("smtp");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("command");
    QTest::addColumn<bool>("notifyMonitor");
    QTest::addColumn<int>("notifications"); // as many on each channel that is on
    // clang-format off
    QTest::newRow("both-channels") << true  << true  << false << false << true  << 1;
    QTest::newRow("netsend-only")  << true  << false << false << false << true  << 1;
    // Any channel alone is enough to be told.
    QTest::newRow("mail-only")     << false << true  << false << false << true  << 1;
    QTest::newRow("desktop-only")  << false << false << true  << false << true  << 1;
    QTest::newRow("command-only")  << false << false << false << true  << true  << 1;
    QTest::newRow("all-channels")  << true  << true  << true  << true  << true  << 1;
    QTest::newRow("monitor-off")   << true  << true  << true  << true  << false << 0;
    QTest::newRow("no-channel")    << false << false << false << false << true  << 0;
    // clang-format on
}

// The IP monitor tab watching 203.0.113.99, which never answers, two rounds a
// second apart with the threshold at 2: one notification, through the
// channels the options name, to smbd and to aiosmtpd.
void TstNotify::monitorNotification() {
    QFETCH(bool, netSend);
    QFETCH(bool, smtp);
    QFETCH(bool, desktop);
    QFETCH(bool, command);
    QFETCH(bool, notifyMonitor);
    QFETCH(int, notifications);
    SetChannels(netSend, smtp);
    SetBox("UseDesktopNotification", desktop);
    SetBox("UseCommandNotification", command);
    Edit("NotifyCommand")->setText(Recorder());
    Edit("NetSendHost")->setText(QStringLiteral("127.0.0.1"));
    FillSmtp(QStringLiteral("127.0.0.1"), QString(), QStringLiteral("monitor@qvx.test"),
             QStringLiteral("admin@qvx.test"));
    auto *notifyBox = m_options->findChild<QCheckBox *>(QStringLiteral("NotifyIPTrack"));
    if (notifyBox->isChecked() != notifyMonitor)
        notifyBox->click();
    Edit("NotifyIPTrackTimeout")->setText(QStringLiteral("2"));
    QVERIFY(m_options->findChild<QCheckBox *>(QStringLiteral("RepeatPingTrack"))->isChecked());
    m_options->findChild<QRadioButton *>(QStringLiteral("PingTrackNBRepeat"))->click();
    Edit("PingTrackRepeatNB")->setText(QStringLiteral("2"));
    Edit("PingTrackRepeatDelay")->setText(QStringLiteral("1"));

    TPingTrackTab *tab = m_main->TabSheet14;
    tab->lvPingTrack->ClearRows();
    tab->PingTrackPingT->setText(QStringLiteral("300"));
    tab->PingTrackServer->setText(QStringLiteral("203.0.113.99"));
    tab->PingTrackADDSERV->click();
    const qsizetype mailsBefore = Mails().size();
    const qsizetype messagesBefore = Messages().size();
    const qsizetype runsBefore = Recorded().size();
    QSignalSpy notified(TNotification::Instance(), &TNotification::Notified);
    tab->PingTrackStart->click();
    TToolThread *worker = m_main->Controller->Worker(TTool::PingTrack);
    QVERIFY(worker);
    const std::shared_ptr<TWorkerLife> life = worker->Life();
    QTRY_VERIFY_WITH_TIMEOUT(life->Ended(), 10000);
    QCOMPARE(tab->lvPingTrack->Cell(0, int(TPingTrackColumn::Error)), QStringLiteral("2"));

    const QString text =
        QStringLiteral("203.0.113.99 [203.0.113.99] Is unreacheable since 2 seconds (2 Pings where sended)");
    QCOMPARE(notified.size(), notifications);
    if (notifications > 0)
        QCOMPARE(notified.at(0).at(0).toString(), text);
    const int messages = netSend ? notifications : 0;
    const int mails = smtp ? notifications : 0;
    const int shown = desktop ? notifications : 0;
    const int runs = command ? notifications : 0;
    QTRY_COMPARE_WITH_TIMEOUT(Messages().size(), messagesBefore + messages, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(Mails().size(), mailsBefore + mails, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop.Received.size(), shown, 5000);
    WaitSendersEnd(5000);
    QCOMPARE(Messages().size(), messagesBefore + messages);
    QCOMPARE(Mails().size(), mailsBefore + mails);
    QCOMPARE(m_desktop.Received.size(), shown);
    QCOMPARE(Recorded().size(), runsBefore + runs);
    if (shown > 0)
        QCOMPARE(m_desktop.Received.last().Summary, text);
    if (runs > 0)
        QCOMPARE(Recorded().last(), text);
    if (messages > 0) {
        QCOMPARE(Messages().last().Text, text);
        QCOMPARE(Messages().last().From, QStringLiteral("Quorvix"));
    }
    if (mails > 0) {
        QCOMPARE(Mails().last().Header.at(2), QByteArray("Subject: ") + text.toUtf8());
        QCOMPARE(Mails().last().Body, QList<QByteArray>{text.toUtf8()});
    }
}

QTEST_MAIN(TstNotify)
#include "tst_notify.moc"
