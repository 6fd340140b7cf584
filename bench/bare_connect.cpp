// The floor of a connect scan: plain non-blocking connects, at most SIMUL
// outstanding, each given up after TIMEOUT_MS, watched with epoll. No socket
// layer, no events, no window: what the system itself allows.
//
// Usage: bare_connect HOST START STOP SIMUL TIMEOUT_MS
// Prints: simul=<n> seconds=<s> open=<n> refused=<n> silent=<n>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

struct Attempt {
    int Port;
    Clock::time_point Deadline;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s HOST START STOP SIMUL TIMEOUT_MS\n", argv[0]);
        return 2;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, argv[1], &target.sin_addr) != 1) {
        std::fprintf(stderr, "not an IPv4 address: %s\n", argv[1]);
        return 2;
    }
    const int start = std::atoi(argv[2]);
    const int stop = std::atoi(argv[3]);
    const int simul = std::max(1, std::atoi(argv[4]));
    const auto timeout = std::chrono::milliseconds(std::max(1, std::atoi(argv[5])));
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    const int poller = epoll_create1(EPOLL_CLOEXEC);
    std::unordered_map<int, Attempt> outstanding; // by descriptor
    std::deque<int> order;                        // descriptors in start order (= deadline order)
    int open = 0, refused = 0, silent = 0;
    const Clock::time_point begin = Clock::now();
    auto finish = [&](int fd) {
        epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
        outstanding.erase(fd);
    };
    int next = start;
    while (next <= stop || !outstanding.empty()) {
        while (next <= stop && int(outstanding.size()) < simul) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            target.sin_port = htons(uint16_t(next));
            const int rc = connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target);
            if (rc == 0 || errno == EINPROGRESS) {
                epoll_event ev{};
                ev.events = EPOLLOUT;
                ev.data.fd = fd;
                epoll_ctl(poller, EPOLL_CTL_ADD, fd, &ev);
                outstanding[fd] = {next, Clock::now() + timeout};
                order.push_back(fd);
            } else {
                ++(errno == ECONNREFUSED ? refused : silent);
                close(fd);
            }
            ++next;
        }
        // The oldest attempt still outstanding sets the wait.
        while (!order.empty() && !outstanding.count(order.front()))
            order.pop_front();
        int waitMs = -1;
        if (!order.empty()) {
            const auto left = outstanding[order.front()].Deadline - Clock::now();
            waitMs = int(std::max<long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        epoll_event events[256];
        const int n = epoll_wait(poller, events, 256, waitMs);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            int error = 0;
            socklen_t len = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
            ++(error == 0 ? open : error == ECONNREFUSED ? refused : silent);
            finish(fd);
        }
        const Clock::time_point now = Clock::now();
        while (!order.empty()) {
            const auto it = outstanding.find(order.front());
            if (it != outstanding.end() && it->second.Deadline > now)
                break;
            if (it != outstanding.end()) {
                ++silent;
                finish(it->first);
            }
            order.pop_front();
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("simul=%d seconds=%.3f open=%d refused=%d silent=%d\n", simul, seconds, open, refused,
                silent);
    return 0;
}
