#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

// A scripted DNS server on a loopback address, for the cases a real one will
// not produce: silence, short or query datagrams, late answers. Either read
// requests with Receive (blocking, bounded) or let it answer by itself from
// the event loop with Serve.
class UdpResponder final {
public:
    // Port 0: any free port.
    explicit UdpResponder(const char *address = "127.0.0.1", quint16 port = 0) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        inet_pton(AF_INET, address, &sa.sin_addr);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
            Close();
            return;
        }
        socklen_t len = sizeof sa;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len);
        m_port = ntohs(sa.sin_port);
    }
    ~UdpResponder() { Close(); }
    Q_DISABLE_COPY_MOVE(UdpResponder)

    bool IsOpen() const { return m_fd >= 0; }
    QString Port() const { return QString::number(m_port); }

    // The next datagram, or an empty array after `timeoutMs`; remembers its sender.
    QByteArray Receive(int timeoutMs = 5000) {
        pollfd p{m_fd, POLLIN, 0};
        if (m_fd < 0 || poll(&p, 1, timeoutMs) != 1)
            return {};
        char buffer[2048];
        socklen_t len = sizeof m_from;
        const ssize_t n =
            recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&m_from), &len);
        return n < 0 ? QByteArray() : QByteArray(buffer, qsizetype(n));
    }
    sockaddr_in LastSender() const { return m_from; }

    void SendTo(const QByteArray &data, const sockaddr_in &to) const {
        sendto(m_fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<const sockaddr *>(&to),
               sizeof to);
    }
    void Reply(const QByteArray &data) const { SendTo(data, m_from); }

    // Answers every request from the event loop: `answer` gives the reply (empty:
    // none), sent after `delayMs`.
    void Serve(std::function<QByteArray(const QByteArray &request)> answer, int delayMs = 0) {
        m_answer = std::move(answer);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, delayMs] {
            const QByteArray request = Receive(0);
            const QByteArray reply = m_answer(request);
            if (reply.isEmpty())
                return;
            const sockaddr_in to = m_from;
            QTimer::singleShot(delayMs, m_notifier.get(), [this, reply, to] { SendTo(reply, to); });
        });
    }

    // A response to `request`: its ID and question, the given flags and answers.
    static QByteArray Answer(const QByteArray &request, const char *flagsHex, int answers,
                             const QByteArray &records) {
        QByteArray out = request.left(2);
        out += QByteArray::fromHex(flagsHex);
        out += QByteArray::fromHex("0001");
        out += char(answers >> 8);
        out += char(answers & 0xFF);
        out += QByteArray::fromHex("0000 0000");
        out += request.mid(12);
        out += records;
        return out;
    }

private:
    void Close() {
        m_notifier.reset();
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    quint16 m_port = 0;
    sockaddr_in m_from{};
    std::function<QByteArray(const QByteArray &)> m_answer;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
