#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A TCP server on 127.0.0.1 that plays a script to the one client that
// connects, from the thread's event loop: it sends the script's bytes as
// they come, each 0xFD byte ending one write (so the client may get a reply
// in pieces), each 0xFF byte waiting until the client has sent something new
// (so a reply may also come before it is asked for), each 0xFC byte waiting
// until what the client sent ends a mail's data (CR LF "." CR LF), and a 0xFE
// byte closing the connection there; 0xFB sends the byte after it as it is
// (one of these five). After the script it reads until the client closes.
// For fuzz targets that drive a protocol client: the script is their input.
class TScriptedServer final {
public:
    static constexpr char WaitForClient = char(0xFF);
    static constexpr char CloseHere = char(0xFE);
    static constexpr char EndWrite = char(0xFD);
    static constexpr char WaitForDataEnd = char(0xFC);
    static constexpr char Literal = char(0xFB);

    explicit TScriptedServer(QByteArray script) : m_script(std::move(script)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof sa;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&sa), &length) != 0)
            return;
        m_port = ntohs(sa.sin_port);
        m_accept = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
        QObject::connect(m_accept.get(), &QSocketNotifier::activated, m_accept.get(), [this] { Accept(); });
    }
    ~TScriptedServer() {
        m_accept.reset();
        m_read.reset();
        if (m_peer >= 0)
            ::close(m_peer);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    TScriptedServer(const TScriptedServer &) = delete;
    TScriptedServer &operator=(const TScriptedServer &) = delete;

    quint16 Port() const { return m_port; }
    // Called when the script closes the connection.
    std::function<void()> OnScriptClose;
    // The server closed the connection as its script said.
    bool ClosedByScript() const { return m_closedByScript; }
    // What the client sent, as far as the server has read it.
    const QByteArray &Received() const { return m_received; }
    // Reads what the client sent and the server has not read yet, at once.
    void Drain() {
        while (m_peer >= 0 && m_read) {
            char buffer[4096];
            const ssize_t n = ::recv(m_peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return;
            m_received.append(buffer, qsizetype(n));
        }
    }

private:
    void Accept() {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        m_accept.reset(); // one client
        m_peer = fd;
        m_read = std::make_unique<QSocketNotifier>(m_peer, QSocketNotifier::Read);
        QObject::connect(m_read.get(), &QSocketNotifier::activated, m_read.get(), [this] { Read(); });
        Play();
    }

    void Read() {
        char buffer[4096];
        const ssize_t n = ::recv(m_peer, buffer, sizeof buffer, 0);
        if (n > 0) {
            m_received.append(buffer, qsizetype(n));
            m_heard = true;
            Play();
            return;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // The client has gone.
        m_read.reset();
        ::close(m_peer);
        m_peer = -1;
    }

    // Goes on with the script as far as it can without the client.
    void Play() {
        QByteArray write;
        while (m_peer >= 0 && m_at < m_script.size()) {
            const char c = m_script[m_at];
            if (c == WaitForClient) {
                if (!m_heard)
                    break;
                m_heard = false;
            } else if (c == WaitForDataEnd) {
                if (!m_received.endsWith("\r\n.\r\n"))
                    break;
                m_heard = false;
            } else if (c == EndWrite) {
                Send(write);
                write.clear();
            } else if (c == Literal) {
                if (m_at + 1 < m_script.size())
                    write += m_script[++m_at];
            } else if (c == CloseHere) {
                Send(write);
                write.clear();
                m_closedByScript = true;
                m_read.reset();
                ::close(m_peer);
                m_peer = -1;
                if (OnScriptClose)
                    OnScriptClose();
            } else {
                write += c;
            }
            ++m_at;
        }
        Send(write);
    }

    void Send(const QByteArray &bytes) {
        // Loopback takes a script's few kilobytes at once; what it does not
        // take is dropped, as from a server that gave up.
        if (m_peer >= 0 && !bytes.isEmpty())
            (void)::send(m_peer, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }

    QByteArray m_script;
    qsizetype m_at = 0;
    int m_listener = -1;
    int m_peer = -1;
    quint16 m_port = 0;
    bool m_heard = false;
    bool m_closedByScript = false;
    QByteArray m_received;
    std::unique_ptr<QSocketNotifier> m_accept;
    std::unique_ptr<QSocketNotifier> m_read;
};
