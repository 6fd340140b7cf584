#include "query/QueryExchange.h"

#include "core/LogCategories.h"
#include "net/Wsocket.h"

namespace {

// An upper bound on one sleep of the wait: a stop wakes it at once, this only
// covers a wake-up that could not be delivered.
constexpr int WaitSliceMs = 1000;

} // namespace

TQueryExchange::TQueryExchange(TQuerySettings settings, TQueryReport &report,
                               std::function<bool()> stopRequested)
    : m_settings(std::move(settings)), m_report(report), m_stopRequested(std::move(stopRequested)) {}

bool TQueryExchange::Stopped() const {
    return m_stopRequested && m_stopRequested();
}

void TQueryExchange::WaitWhile(TWSocket &socket, const std::function<bool()> &condition) {
    while (!socket.Terminated() && !Stopped() && condition())
        socket.MessageWait(WaitSliceMs);
}

void TQueryExchange::Run() {
    m_report.Resolved(QString());
    m_report.Status(QString());

    TWSocket socket;
    socket.SetMultiThreaded(true);
    socket.SetFamily(m_settings.Family);
    QStringList addresses;
    if (!ResolveServer(socket, &addresses))
        return;
    socket.OnSessionConnected = [this](TWSocket *s, int error) { SessionConnected(s, error); };
    socket.OnDataAvailable = [this](TWSocket *s, int) { DataAvailable(s); };
    socket.OnSessionClosed = [this](TWSocket *s, int) { SessionClosed(s); };
    socket.OnError = [this](TWSocket *) { ConnectError(); };
    socket.SetAddrList(addresses);
    socket.SetPort(m_settings.Port);
    socket.Connect();
    m_report.Status(QStringLiteral("Querying server..."));

    if (socket.State() == wsClosed) {
        ConnectError();
    } else {
        // The session's close handler posts the quit that ends this wait; a
        // stop wakes it too, since a server may keep the connection open.
        WaitWhile(socket, [this] { return !m_answer.LimitReached(); });
    }

    // Stopped, or the answer is full: the connection ends here, without the
    // handlers, so nothing more is shown.
    socket.OnSessionConnected = nullptr;
    socket.OnDataAvailable = nullptr;
    socket.OnSessionClosed = nullptr;
    socket.OnError = nullptr;
    if (socket.State() != wsClosed)
        socket.Abort();
    if (m_answer.LimitReached() && !Stopped())
        m_report.Status(QStringLiteral("Memo limit reached: only the first %1 KB of the answer are shown")
                            .arg(m_answer.Limit() / 1024));
}

// A server given by name is looked up before the connection, off this thread,
// so that a stop ends a slow lookup at once instead of after the resolver's
// time-out; the connection then tries its addresses in the system's order. An
// address goes to the socket as it is.
bool TQueryExchange::ResolveServer(TWSocket &socket, QStringList *addresses) {
    const QString host = m_settings.ServerHost.trimmed();
    if (WSocketIsAddressText(host) || host.isEmpty()) {
        *addresses = QStringList{m_settings.ServerHost};
        return true;
    }
    bool done = false;
    int error = 0;
    socket.OnError = [](TWSocket *sender) {
        qCDebug(lcQuery) << "server lookup refused:" << sender->LastErrorMessage();
    };
    socket.OnDnsLookupDone = [&](TWSocket *, int code) {
        done = true;
        error = code;
    };
    socket.DnsLookup(host);
    WaitWhile(socket, [&done] { return !done; });
    socket.OnDnsLookupDone = nullptr;
    socket.OnError = nullptr;
    if (!done) {
        socket.CancelDnsLookup();
        return false; // stopped
    }
    if (error != 0 || socket.DnsResultList().isEmpty()) {
        qCDebug(lcQuery) << "server" << host << "not found:" << error << WSocketErrorDesc(error);
        ConnectError();
        return false;
    }
    *addresses = socket.DnsResultList();
    return true;
}

void TQueryExchange::SessionConnected(TWSocket *socket, int error) {
    m_connectError = error;
    // After a failed attempt this shows "error"; the failure itself is told
    // when the socket closes.
    m_report.Resolved(socket->GetPeerAddr());
    if (error == 0)
        socket->SendStr(m_settings.QueryText.toLatin1() + '\n');
}

void TQueryExchange::DataAvailable(TWSocket *socket) {
    // Reading nothing ends the socket's receive loop, so a stop or a full
    // answer is obeyed even while a server floods.
    if (Stopped() || m_answer.LimitReached())
        return;
    const QByteArray chunk = socket->ReceiveStr();
    if (chunk.isEmpty())
        return;
    m_report.Status(QStringLiteral("Receiving data..."));
    m_succeeded = true;
    m_report.Answer(m_answer.Append(chunk));
    if (m_answer.LimitReached())
        socket->PostQuitMessage();
}

void TQueryExchange::SessionClosed(TWSocket *socket) {
    // A character the answer ended inside is shown as it is.
    if (const QString rest = m_answer.Finish(); !rest.isEmpty())
        m_report.Answer(rest);
    if (m_connectError != 0)
        ConnectError();
    else
        m_report.Status(QStringLiteral("Data received"));
    socket->PostQuitMessage();
}

void TQueryExchange::ConnectError() {
    m_report.Status(QStringLiteral("Error: unable to connect/find host: ") +
                    WSocketHostPortText(m_settings.ServerHost, m_settings.Port));
}
