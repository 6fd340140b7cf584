#include "notify/Proceduresnotification_netsend.h"

#include "core/LogCategories.h"
#include "notify/NetSendClient.h"

bool NetSendInit() {
    return true;
}

bool NetMessageChannelAvailable() {
    return NetSendInit();
}

void NetSend(const QString &from, const QString &to, const QString &message, quint16 &status) {
    if (!NetSendInit()) {
        status = nsNotAvailable;
        return;
    }
    TNetSendClient client;
    status = client.Send(from, to, message, qvx::NetSendWaitMs());
}

bool NetSend(const QString &from, const QString &to, const QString &message) {
    quint16 status = nsNotAvailable;
    NetSend(from, to, message, status);
    return status == nsOk;
}

bool NetSend(const QString &to, const QString &message) {
    return NetSend(QString(), to, message);
}

TNetSendThread::TNetSendThread(QObject *parent) : TNotifySenderThread(parent) {
    setObjectName(QStringLiteral("TNetSendThread"));
}

TNetSendThread::~TNetSendThread() = default;

void TNetSendThread::Execute() {
    // NetSend, with the client at hand so that Stop can end its wait.
    TNetSendClient client;
    SetStopHandler([&client] { client.Abort(); });
    Status = Stopped() ? quint16(nsStopped) : client.Send(SenderName, ToName, Message, qvx::NetSendWaitMs());
    SetStopHandler(nullptr);
    qCDebug(lcNotify) << "network message to" << ToName << "status" << Status;
}

void NetSendThread(const QString &from, const QString &to, const QString &message) {
    auto *thread = new TNetSendThread;
    thread->SenderName = from;
    thread->ToName = to;
    thread->Message = message;
    thread->start();
}

void NetSendThread(const QString &to, const QString &message) {
    NetSendThread(QString(), to, message);
}
