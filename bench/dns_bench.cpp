// Benchmarks of the DNS component and cache, run by bench/dns.sh inside a
// private namespace with dnsmasq on 127.0.0.1:53.
//   dns_bench qps N        N A queries, one after the other, through one TDnsQuery
//   dns_bench bare N       the same questions on one UDP socket, each reply
//                          waited for and not decoded: the floor of any client
//                          that asks one question at a time
//   dns_bench pairs N B    both, in blocks of B questions taken in turns, N in all:
//                          the median rate of each and the median ratio of the pairs
//   dns_bench cachehit E M M ResolveHost hits spread over E cached names
#include "dns/DnsCodec.h"
#include "dns/Dnsquery.h"
#include "tabs/dns/DNSCacheWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const kNames[] = {"host.qvx.test", "mx1.qvx.test",   "mx2.qvx.test",
                              "mx3.qvx.test",  "alias.qvx.test", "missing.qvx.test"};

// N questions through one TDnsQuery, one after the other; each waits in the
// thread's event loop until its answer comes, as the program's threads do (no
// spinning that would take the server's core, and no loop entered and quit
// per answer, which costs a wake-up of its own). The seconds they took, or -1.
class TOurLoop final {
public:
    TOurLoop() {
        m_query.SetAddr(QStringLiteral("127.0.0.1"));
        m_query.OnRequestDone = [this](TDnsQuery *, quint16 e) {
            ++m_done;
            m_errors += e != 0;
        };
        m_guard.setSingleShot(true);
        QObject::connect(&m_guard, &QTimer::timeout, [this] { m_timedOut = true; });
    }
    double Run(int count) {
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < count; ++i) {
            const int before = m_done;
            m_query.ALookup(QString::fromLatin1(kNames[m_asked++ % std::size(kNames)]));
            m_guard.start(2000);
            m_timedOut = false;
            // The thread sleeps in its event loop until the answer (or the
            // guard) wakes it, as the program's worker threads wait.
            while (m_done == before && !m_timedOut)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (m_done == before) {
                fprintf(stderr, "query %d got no answer within 2 s\n", i);
                return -1;
            }
        }
        return double(total.nsecsElapsed()) / 1e9;
    }
    int Errors() const { return m_errors; }

private:
    TDnsQuery m_query;
    QTimer m_guard;
    bool m_timedOut = false;
    int m_done = 0;
    int m_errors = 0;
    int m_asked = 0;
};

// The same questions on one UDP socket, each reply waited for and not decoded.
class TBareLoop final {
public:
    TBareLoop() {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(53);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
            perror("socket");
            m_fd = -1;
        }
        for (const char *name : kNames) {
            QByteArray request;
            dns::BuildRequest(quint16(m_requests.size() + 1), QString::fromLatin1(name), dns::TypeA, request);
            m_requests << request;
        }
    }
    ~TBareLoop() {
        if (m_fd >= 0)
            close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(TBareLoop)
    double Run(int count) {
        if (m_fd < 0)
            return -1;
        char reply[1500];
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < count; ++i) {
            const QByteArray &request = m_requests[m_asked++ % m_requests.size()];
            if (send(m_fd, request.constData(), size_t(request.size()), 0) < 0) {
                perror("send");
                return -1;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 2000) != 1 || recv(m_fd, reply, sizeof reply, 0) < 0) {
                fprintf(stderr, "query %d got no answer within 2 s\n", i);
                return -1;
            }
        }
        return double(total.nsecsElapsed()) / 1e9;
    }

private:
    int m_fd = -1;
    QList<QByteArray> m_requests;
    int m_asked = 0;
};

int Qps(int count) {
    TOurLoop ours;
    const double seconds = ours.Run(count);
    if (seconds < 0)
        return 1;
    printf("queries=%d errors=%d seconds=%.3f qps=%.0f\n", count, ours.Errors(), seconds, count / seconds);
    return ours.Errors() ? 1 : 0;
}

int Bare(int count) {
    TBareLoop bare;
    const double seconds = bare.Run(count);
    if (seconds < 0)
        return 1;
    printf("queries=%d seconds=%.3f qps=%.0f\n", count, seconds, count / seconds);
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Both loops in short blocks taken in turns, in one process: the two blocks of
// a pair meet nearly the same load of a shared machine, so the ratio of each
// pair, and their median, tells more than rates measured minutes apart.
int Pairs(int count, int block) {
    TOurLoop ours;
    TBareLoop bare;
    // Warm-up: the sockets, the server's cache.
    if (ours.Run(200) < 0 || bare.Run(200) < 0)
        return 1;
    std::vector<double> ourRates, bareRates, ratios;
    for (int done = 0; done < count; done += block) {
        const double a = ours.Run(block);
        const double b = bare.Run(block);
        if (a < 0 || b < 0)
            return 1;
        ourRates.push_back(block / a);
        bareRates.push_back(block / b);
        ratios.push_back(b / a);
    }
    printf("pairs=%zu block=%d errors=%d qps=%.0f bare_qps=%.0f ratio_to_bare=%.2f\n", ratios.size(), block,
           ours.Errors(), Median(ourRates), Median(bareRates), Median(ratios));
    return ours.Errors() ? 1 : 0;
}

int CacheHit(int entries, int hits) {
    TTDNSCache cache;
    QStringList names;
    for (int i = 0; i < entries; ++i) {
        names << QStringLiteral("h%1.bench.qvx.test").arg(i);
        cache.AddEntry(names.last(), QStringLiteral("198.51.100.%1").arg(i % 250 + 1));
    }
    // Best of five rounds: the machine is shared, and the best round is the
    // one least disturbed by others.
    qint64 sink = 0;
    double best = 0;
    const int perRound = std::max(1, hits / 5);
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < perRound; ++i)
            sink += cache.ResolveHost(names[i % entries]).size();
        const double ns = double(timer.nsecsElapsed()) / perRound;
        best = round == 0 ? ns : std::min(best, ns);
    }
    printf("entries=%d hits=%d ns_per_hit=%.0f (best of 5 rounds; %lld)\n", entries, perRound * 5, best,
           static_cast<long long>(sink));
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("qps"))
        return Qps(qBound(1, args[2].toInt(), 100000));
    if (args.size() >= 3 && args[1] == QLatin1String("bare"))
        return Bare(qBound(1, args[2].toInt(), 1000000));
    if (args.size() >= 4 && args[1] == QLatin1String("pairs"))
        return Pairs(qBound(1, args[2].toInt(), 1000000), qBound(1, args[3].toInt(), 100000));
    if (args.size() >= 4 && args[1] == QLatin1String("cachehit"))
        return CacheHit(qBound(1, args[2].toInt(), 100000), qBound(1, args[3].toInt(), 100000000));
    fprintf(stderr, "usage: dns_bench qps N | bare N | pairs N BLOCK | cachehit ENTRIES HITS\n");
    return 2;
}
