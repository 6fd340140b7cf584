// Benchmarks of the DNS component and cache, run by bench/dns.sh inside a
// private namespace with dnsmasq on 127.0.0.1:53.
//   dns_bench qps N        N A queries, one after the other, through one TDnsQuery
//   dns_bench cachehit E M M ResolveHost hits spread over E cached names
#include "dns/DNSCacheWindow.h"
#include "dns/Dnsquery.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const char *const kNames[] = {"host.qvx.test", "mx1.qvx.test",   "mx2.qvx.test",
                              "mx3.qvx.test",  "alias.qvx.test", "missing.qvx.test"};

int Qps(int count) {
    TDnsQuery q;
    q.SetAddr(QStringLiteral("127.0.0.1"));
    int done = 0, errors = 0;
    q.OnRequestDone = [&](TDnsQuery *, quint16 e) {
        ++done;
        errors += e != 0;
    };
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < count; ++i) {
        q.ALookup(QString::fromLatin1(kNames[i % std::size(kNames)]));
        QElapsedTimer one;
        one.start();
        while (done == i && one.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (done == i) {
            fprintf(stderr, "query %d got no answer within 2 s\n", i);
            return 1;
        }
    }
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    printf("queries=%d errors=%d seconds=%.3f qps=%.0f\n", count, errors, seconds, count / seconds);
    return errors ? 1 : 0;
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
    if (args.size() >= 4 && args[1] == QLatin1String("cachehit"))
        return CacheHit(qBound(1, args[2].toInt(), 100000), qBound(1, args[3].toInt(), 100000000));
    fprintf(stderr, "usage: dns_bench qps N | cachehit ENTRIES HITS\n");
    return 2;
}
