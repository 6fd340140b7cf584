#include "query/QueryThread.h"

#include "net/Wsocket.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// An upper bound on one sleep of the worker's wait: a Stop wakes it at once,
// this only covers a wake-up that could not be delivered.
constexpr int WaitSliceMs = 1000;

} // namespace

TQueryThread::TQueryThread(const QString &port, const QString &threadName, QObject *parent)
    : TToolThread(parent), m_port(port) {
    setObjectName(threadName);
}

TQueryThread::~TQueryThread() = default;

void TQueryThread::Execute() {
    StatusPanel = StatusPanelIndex;
    ResolvedPanel = ResolvedPanelIndex;
    SetResolved(QString());
    SetStatus(QString());

    TWSocket socket;
    socket.OnSessionConnected = [this](TWSocket *s, int error) { SessionConnected(s, error); };
    socket.OnDataAvailable = [this](TWSocket *s, int error) { DataAvailable(s, error); };
    socket.OnSessionClosed = [this](TWSocket *s, int error) { SessionClosed(s, error); };
    socket.OnError = [this](TWSocket *) { ConnectError(); };
    socket.SetMultiThreaded(true);
    socket.SetAddr(ServerHost);
    socket.SetPort(m_port);
    socket.Connect();
    SetStatus(QStringLiteral("Querying server..."));

    if (socket.State() == wsClosed) {
        ConnectError();
    } else {
        // The session's close handler posts the quit that ends this loop; a
        // Stop wakes it too, since a server may keep the connection open.
        while (!socket.Terminated() && !Terminated() && !m_answer.LimitReached())
            socket.MessageWait(WaitSliceMs);
    }

    // Stopped, or the memo is full: the connection ends here, without the
    // handlers, so nothing more is shown.
    socket.OnSessionConnected = nullptr;
    socket.OnDataAvailable = nullptr;
    socket.OnSessionClosed = nullptr;
    socket.OnError = nullptr;
    if (socket.State() != wsClosed)
        socket.Abort();
    if (m_answer.LimitReached() && !Terminated())
        SetStatus(QStringLiteral("Memo limit reached: only the first %1 KB of the answer are shown")
                      .arg(m_answer.Limit() / 1024));
}

void TQueryThread::SessionConnected(TWSocket *socket, int error) {
    m_connectError = error;
    // After a failed attempt this shows "error"; the failure itself is told
    // when the socket closes.
    SetResolved(socket->GetPeerAddr());
    if (error == 0)
        socket->SendStr(QueryText.toLatin1() + '\n');
}

void TQueryThread::DataAvailable(TWSocket *socket, int error) {
    // Reading nothing ends the socket's receive loop, so a Stop or a full memo
    // is obeyed even while a server floods.
    if (Terminated() || m_answer.LimitReached())
        return;
    const QByteArray chunk = socket->ReceiveStr();
    if (chunk.isEmpty())
        return;
    SetStatus(QStringLiteral("Receiving data..."));
    AppendToMemo(m_answer.Append(chunk));
    Succeeded = true;
    if (m_answer.LimitReached())
        socket->PostQuitMessage();
}

void TQueryThread::SessionClosed(TWSocket *socket, int error) {
    if (m_connectError != 0)
        ConnectError();
    else
        SetStatus(QStringLiteral("Data received"));
    socket->PostQuitMessage();
}

void TQueryThread::ConnectError() {
    SetStatus(QStringLiteral("Error: unable to connect/find host: ") + ServerHost + QLatin1Char(':') +
              m_port);
}

void TQueryThread::AppendToMemo(const QString &text) {
    if (text.isEmpty())
        return;
    m_memoText = text;
    Synchronize([this] {
        if (!ResultMemo)
            return;
        // Appended at the end without moving the reader's cursor or view.
        QTextCursor end(ResultMemo->document());
        end.movePosition(QTextCursor::End);
        end.insertText(m_memoText);
    });
}

Thread_Finger::Thread_Finger(QObject *parent)
    : TQueryThread(QStringLiteral("79"), QStringLiteral("Thread_Finger"), parent) {}

Thread_Whois::Thread_Whois(QObject *parent)
    : TQueryThread(QStringLiteral("43"), QStringLiteral("Thread_Whois"), parent) {}
