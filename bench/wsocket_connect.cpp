// Connection attempts per second through TWSocket, with a fixed number of
// attempts outstanding in one thread, against a loopback port that refuses or
// one that accepts. Run by bench/wsocket_connect.sh inside a private network
// namespace.
//
// Usage: wsocket_connect OUTSTANDING refused|open SECONDS
// Prints: outstanding=<n> kind=<k> attempts=<n> failures=<n> seconds=<s> attempts_per_s=<n>

#include "net/Wsocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A loopback port: listening (accepts and drops every connection) or only
// bound, so that the system refuses connections to it.
int LoopbackPort(bool listening, quint16 *port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&sin), sizeof sin) < 0 ||
        (listening && ::listen(fd, 4096) < 0)) {
        std::perror("listener");
        std::exit(2);
    }
    socklen_t len = sizeof sin;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sin), &len);
    *port = ntohs(sin.sin_port);
    return fd;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTSTANDING refused|open SECONDS\n", argv[0]);
        return 2;
    }
    const int outstanding = std::max(1, std::atoi(argv[1]));
    const bool open = std::string(argv[2]) == "open";
    const double seconds = std::max(0.1, std::atof(argv[3]));

    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    quint16 port = 0;
    const int listener = LoopbackPort(open, &port);
    QSocketNotifier acceptor(listener, QSocketNotifier::Read);
    QObject::connect(&acceptor, &QSocketNotifier::activated, [listener] {
        int fd;
        while ((fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
            ::close(fd);
    });
    const QString portText = QString::number(port);

    std::vector<std::unique_ptr<TWSocket>> sockets;
    std::vector<TWSocket *> idle;
    long attempts = 0;
    long failures = 0;
    const int expected = open ? 0 : WSAECONNREFUSED;

    auto start = [&](TWSocket *s) {
        s->SetAddr(QStringLiteral("127.0.0.1"));
        s->SetPort(portText);
        s->Connect();
    };
    for (int i = 0; i < outstanding; ++i) {
        auto s = std::make_unique<TWSocket>();
        s->OnSessionConnected = [&](TWSocket *sender, int error) {
            ++attempts;
            if (error != expected)
                ++failures;
            if (error == 0)
                sender->Close();
        };
        s->OnSessionClosed = [&](TWSocket *sender, int) { idle.push_back(sender); };
        s->OnError = [&](TWSocket *) { ++failures; };
        sockets.push_back(std::move(s));
    }

    QElapsedTimer clock;
    clock.start();
    for (auto &s : sockets)
        start(s.get());
    const qint64 limitNs = qint64(seconds * 1e9);
    while (clock.nsecsElapsed() < limitNs) {
        // A closed socket is connected again from here, not from its own
        // close handler: the close resets its settings after the handler.
        while (!idle.empty()) {
            TWSocket *s = idle.back();
            idle.pop_back();
            start(s);
        }
        sockets.front()->MessageWait(50);
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    sockets.clear();
    ::close(listener);
    std::printf("outstanding=%d kind=%s attempts=%ld failures=%ld seconds=%.3f attempts_per_s=%.0f\n",
                outstanding, open ? "open" : "refused", attempts, failures, elapsed,
                double(attempts) / elapsed);
    return failures == 0 ? 0 : 1;
}
