#include "notify/Proceduresnotification_smtp.h"

#include "core/LogCategories.h"
#include "notify/SmtpCli.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// What one LocalWaitLoop may take at most: the client bounds each of its own
// waits, and a step holds only a few of them (DATA with its lines counts
// its lines); this only catches a client that never came back.
constexpr int WaitsPerStep = 8;

} // namespace

TMailSendThread::TMailSendThread(QObject *parent) : TNotifySenderThread(parent) {
    setObjectName(QStringLiteral("TMailSendThread"));
}

TMailSendThread::~TMailSendThread() = default;

void TMailSendThread::Execute() {
    // 1. The client belongs to this thread; its socket is served here.
    TSmtpCli client;
    m_smtpClient = &client;
    client.WaitTimeoutMs = qvx::MailWaitMs();
    // The client is ready again before its request-done arrives, which is
    // what ends a LocalWaitLoop.
    client.OnRequestDone = [this](TCustomSmtpClient *sender, TSmtpRequest, int) {
        SmtpClientRequestDone();
        if (m_waitLoop && sender->State() == smtpReady)
            m_waitLoop->quit();
    };
    client.OnDisplay = [](TCustomSmtpClient *, const QString &text) { qCDebug(lcNotify) << "SMTP" << text; };
    // 2. to 7.
    client.HdrFrom = SenderName.isEmpty()
                         ? SenderAddress
                         : SenderName + QStringLiteral(" <") + SenderAddress + QLatin1Char('>');
    client.HdrTo = Recipient;
    client.RcptName << Recipient;
    client.HdrSubject = Subject;
    client.FromName = SenderAddress;
    client.MailMessage << Body;
    client.Host = Server;
    // The setting is empty until the user types a port: that is the SMTP port.
    client.Port = Port.trimmed().isEmpty() ? QStringLiteral("25") : Port.trimmed();
    SetStopHandler([&client] { client.Abort(); });

    // 8. Each step runs whatever the one before achieved; a step the client
    // cannot take (Mail after a failed Open) is only logged.
    const auto step = [this, &client](const char *name, void (TCustomSmtpClient::*request)()) {
        if (Stopped())
            return;
        try {
            (client.*request)();
        } catch (const SmtpException &e) {
            qCDebug(lcNotify) << "mail to" << Recipient << name << ":" << e.Message();
            return;
        }
        LocalWaitLoop();
        if (client.StatusCode() >= 400 || client.StatusCode() == 0)
            qCDebug(lcNotify) << "mail to" << Recipient << name << ":" << client.LastResponse();
    };
    step("open", &TCustomSmtpClient::Open);
    step("mail", &TCustomSmtpClient::Mail);
    step("quit", &TCustomSmtpClient::Quit);
    SetStopHandler(nullptr);
    if (client.State() != smtpReady || client.Connected())
        client.Abort();
    m_smtpClient = nullptr;
}

void TMailSendThread::SmtpClientRequestDone() {}

void TMailSendThread::KillLocalWaitLoop() {}

void TMailSendThread::LocalWaitLoop() {
    TSmtpCli &client = *m_smtpClient;
    if (client.State() == smtpReady)
        return;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&client, &loop] {
        qCWarning(lcNotify) << "mail step did not end in time; aborted";
        client.Abort();
        loop.quit();
    });
    deadline.start(qvx::MailWaitMs() * WaitsPerStep);
    m_waitLoop = &loop;
    SetStopHandler([&client, &loop] {
        client.Abort();
        loop.quit();
    });
    if (Stopped())
        client.Abort();
    else
        loop.exec();
    m_waitLoop = nullptr;
    SetStopHandler([&client] { client.Abort(); });
}

void MailSendThread(const QString &senderAddress, const QString &senderName, const QString &recipient,
                    const QString &subject, const QString &body, const QString &server, const QString &port) {
    auto *thread = new TMailSendThread;
    thread->SenderAddress = senderAddress;
    thread->SenderName = senderName;
    thread->Recipient = recipient;
    thread->Subject = subject;
    thread->Body = body;
    thread->Server = server;
    thread->Port = port;
    thread->start();
}

bool MailPortUsable(const QString &port) {
    const QString text = port.trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const uint number = text.toUInt(&ok);
    return ok && number >= 1 && number <= 65535;
}
