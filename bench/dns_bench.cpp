// Benchmarks of the DNS component and cache, run by bench/dns.sh inside a
// private namespace with dnsmasq on 127.0.0.1:53.
//   dns_bench qps N        N A queries, one after the other, through one TDnsQuery
//   dns_bench bare N       the same questions on one UDP socket, each reply
//                          waited for and not decoded: the floor of any client
//                          that asks one question at a time
//   dns_bench cachehit E M M ResolveHost hits spread over E cached names
#include "dns/DNSCacheWindow.h"
#include "dns/DnsCodec.h"
#include "dns/Dnsquery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const kNames[] = {"host.qvx.test", "mx1.qvx.test",   "mx2.qvx.test",
                              "mx3.qvx.test",  "alias.qvx.test", "missing.qvx.test"};

int Qps(int count) {
    TDnsQuery q;
    q.SetAddr(QStringLiteral("127.0.0.1"));
    int done = 0, errors = 0;
    // The thread sleeps in its event loop until the answer comes, as the
    // program's own threads do (no spinning that would take the server's core).
    QEventLoop loop;
    q.OnRequestDone = [&](TDnsQuery *, quint16 e) {
        ++done;
        errors += e != 0;
        loop.quit();
    };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < count; ++i) {
        q.ALookup(QString::fromLatin1(kNames[i % std::size(kNames)]));
        guard.start(2000);
        if (done == i)
            loop.exec();
        if (done == i) {
            fprintf(stderr, "query %d got no answer within 2 s\n", i);
            return 1;
        }
    }
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    printf("queries=%d errors=%d seconds=%.3f qps=%.0f\n", count, errors, seconds, count / seconds);
    return errors ? 1 : 0;
}

int Bare(int count) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(53);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        perror("socket");
        return 1;
    }
    QList<QByteArray> requests;
    for (const char *name : kNames) {
        QByteArray request;
        dns::BuildRequest(quint16(requests.size() + 1), QString::fromLatin1(name), dns::TypeA, request);
        requests << request;
    }
    char reply[1500];
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < count; ++i) {
        const QByteArray &request = requests[i % requests.size()];
        if (send(fd, request.constData(), size_t(request.size()), 0) < 0) {
            perror("send");
            return 1;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) != 1 || recv(fd, reply, sizeof reply, 0) < 0) {
            fprintf(stderr, "query %d got no answer within 2 s\n", i);
            return 1;
        }
    }
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    close(fd);
    printf("queries=%d seconds=%.3f qps=%.0f\n", count, seconds, count / seconds);
    return 0;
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
    if (args.size() >= 4 && args[1] == QLatin1String("cachehit"))
        return CacheHit(qBound(1, args[2].toInt(), 100000), qBound(1, args[3].toInt(), 100000000));
    fprintf(stderr, "usage: dns_bench qps N | bare N | cachehit ENTRIES HITS\n");
    return 2;
}
