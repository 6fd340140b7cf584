#include "UdpResponder.h"
#include "dns/DnsCache.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>

// The DNS cache without its window, as the tools' workers and a command-line
// tool use it: from any thread, against dnsmasq on 127.0.0.1:53 and a silent
// scripted server on 127.0.0.2:53, inside the test's own namespace.
class TstDnsCacheEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void resolveFromWorkerThreads();
    void stopRequestEndsLookup();
    void shutdownEndsPendingLookups();
    void familiesKeptApart_data();
    void familiesKeptApart();
    void bothFamiliesOfOneName();
    void eitherFamily_data();
    void eitherFamily();
};

void TstDnsCacheEngine::initTestCase() {
    if (!QFile::exists(QStringLiteral("/usr/sbin/dnsmasq")))
        QSKIP("dnsmasq is not installed");
}

// Workers resolve on their own threads; the cache keeps one entry per name,
// counts every use, and tells the main thread of each change.
void TstDnsCacheEngine::resolveFromWorkerThreads() {
    TDnsCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    QCOMPARE(TDnsCache::Instance(), &cache);
    QList<int> added;
    connect(&cache, &TDnsCache::EntryAdded, this, [&added](int index) { added << index; });
    std::vector<QString> results(8);
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&cache, &results, i] {
            results[i] =
                cache.ResolveHost(i % 2 ? QStringLiteral("Host.QVX.test") : QStringLiteral("mx1.qvx.test"));
        });
    for (std::thread &worker : workers)
        worker.join();
    for (int i = 0; i < 8; ++i)
        QCOMPARE(results[i], i % 2 ? QStringLiteral("198.51.100.7") : QStringLiteral("198.51.100.21"));
    QCOMPARE(cache.Count(), 2);
    QCOMPARE(cache.Entry(0).Requested + cache.Entry(1).Requested, 8);
    QVERIFY(cache.FindEntry(QStringLiteral("host.qvx.test")) >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 2, 5000);
    QCOMPARE(cache.PendingLookups(), 0);
}

// A lookup that the server does not answer ends when its requester stops,
// long before the time-out, and a new lookup is not held back by it.
void TstDnsCacheEngine::stopRequestEndsLookup() {
    UdpResponder silent("127.0.0.2", 53);
    QVERIFY(silent.IsOpen());
    TDnsCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.2"));
    cache.SetLocalDNSTimeOut(10000);
    std::atomic<bool> stop{false};
    QString result = QStringLiteral("unset");
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] {
        result = cache.ResolveHost(QStringLiteral("never.qvx.test"), [&stop] { return stop.load(); });
    });
    QVERIFY(!silent.Receive(5000).isEmpty());
    stop = true;
    worker.join();
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result, QString());
    QCOMPARE(cache.Count(), 0);
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    QCOMPARE(cache.ResolveHost(QStringLiteral("host.qvx.test")), QStringLiteral("198.51.100.7"));
}

// The close path: lookups waiting for a silent server, on the main thread and
// on a worker, end at once when the cache shuts down; the lookup threads are
// joined within the bound, later lookups are refused, cached names still
// resolve.
void TstDnsCacheEngine::shutdownEndsPendingLookups() {
    UdpResponder silent("127.0.0.2", 53);
    QVERIFY(silent.IsOpen());
    TDnsCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    QCOMPARE(cache.ResolveHost(QStringLiteral("host.qvx.test")), QStringLiteral("198.51.100.7"));
    cache.SetLocalDNS(QStringLiteral("127.0.0.2"));
    cache.SetLocalDNSTimeOut(30000);
    QString onWorker = QStringLiteral("unset");
    std::thread worker([&] { onWorker = cache.ResolveHost(QStringLiteral("worker.qvx.test")); });
    QTRY_COMPARE_WITH_TIMEOUT(cache.PendingLookups(), 1, 5000);
    bool shutDown = false;
    QElapsedTimer clock;
    // Shut down from an event served while the main thread itself waits in a lookup.
    QTimer::singleShot(200, this, [&] {
        clock.start();
        shutDown = cache.Shutdown(2000);
    });
    QCOMPARE(cache.ResolveHost(QStringLiteral("main.qvx.test")), QString());
    QVERIFY(shutDown);
    worker.join();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(onWorker, QString());
    QCOMPARE(cache.PendingLookups(), 0);
    QVERIFY(cache.IsShutDown());
    QCOMPARE(cache.ResolveHost(QStringLiteral("later.qvx.test")), QString());
    QCOMPARE(cache.ResolveHost(QStringLiteral("host.qvx.test")), QStringLiteral("198.51.100.7"));
    QCOMPARE(cache.Count(), 1);
}

void TstDnsCacheEngine::familiesKeptApart_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("ipv4");
    QTest::addColumn<QString>("ipv6");
    QTest::addColumn<int>("entries");
    // clang-format off
    QTest::newRow("name-both")        << "dual.qvx.test"    << "198.51.100.8" << "2001:db8::8" << 2;
    QTest::newRow("name-v6-only")     << "V6only.qvx.test"  << ""             << "2001:db8::9" << 1;
    QTest::newRow("name-v4-only")     << "host.qvx.test"    << "198.51.100.7" << ""            << 1;
    // An address answers for itself, and only a tool of its own family.
    QTest::newRow("literal-v4")       << "192.0.2.1"        << "192.0.2.1"    << ""            << 0;
    QTest::newRow("literal-v6")       << "2001:DB8::1"      << ""             << "2001:db8::1" << 0;
    QTest::newRow("literal-v6-mapped") << "::ffff:192.0.2.1" << ""            << "::ffff:192.0.2.1" << 0;
    // clang-format on
}

// A tool that needs an IPv4 address never gets an IPv6 one, and the reverse:
// each family has its own entries, looked up with its own question.
void TstDnsCacheEngine::familiesKeptApart() {
    QFETCH(QString, host);
    QFETCH(QString, ipv4);
    QFETCH(QString, ipv6);
    QFETCH(int, entries);
    TDnsCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    // Twice each: the second comes from the cache.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(cache.ResolveHost(host), ipv4);
        QCOMPARE(cache.ResolveHost(host, dns::TFamily::IPv4), ipv4);
        QCOMPARE(cache.ResolveHost(host, dns::TFamily::IPv6), ipv6);
    }
    QCOMPARE(cache.Count(), entries);
    for (int i = 0; i < cache.Count(); ++i) {
        const TDnsCache::TEntry entry = cache.Entry(i);
        const bool v6 = entry.Family == dns::TFamily::IPv6;
        QCOMPARE(entry.Address, v6 ? ipv6 : ipv4);
        QCOMPARE(entry.Requested, v6 ? 2 : 4);
    }
}

// One name with both families: two entries, found by family.
void TstDnsCacheEngine::bothFamiliesOfOneName() {
    TDnsCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    QCOMPARE(cache.ResolveHost(QStringLiteral("dual.qvx.test"), dns::TFamily::IPv6),
             QStringLiteral("2001:db8::8"));
    QCOMPARE(cache.FindEntry(QStringLiteral("dual.qvx.test")), -1);
    QCOMPARE(cache.FindEntry(QStringLiteral("dual.qvx.test"), dns::TFamily::IPv6), 0);
    QCOMPARE(cache.ResolveHost(QStringLiteral("dual.qvx.test")), QStringLiteral("198.51.100.8"));
    QCOMPARE(cache.FindEntry(QStringLiteral("dual.qvx.test")), 1);
    // An address added by hand goes to its own family's table.
    QCOMPARE(cache.AddEntry(QStringLiteral("other.qvx.test"), QStringLiteral("2001:db8::99")), 2);
    QCOMPARE(cache.FindEntry(QStringLiteral("other.qvx.test"), dns::TFamily::IPv6), 2);
    QCOMPARE(cache.ResolveHost(QStringLiteral("other.qvx.test"), dns::TFamily::IPv6),
             QStringLiteral("2001:db8::99"));
}

void TstDnsCacheEngine::eitherFamily_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("address");
    // clang-format off
    QTest::newRow("name-both-ipv4-first") << "dual.qvx.test"   << "198.51.100.8";
    QTest::newRow("name-v6-only")         << "v6only.qvx.test" << "2001:db8::9";
    QTest::newRow("name-v4-only")         << "host.qvx.test"   << "198.51.100.7";
    QTest::newRow("literal-v6")           << "2001:db8::43"    << "2001:db8::43";
    QTest::newRow("literal-v4")           << "192.0.2.1"       << "192.0.2.1";
    QTest::newRow("name-missing")         << "missing.qvx.test" << "";
    // clang-format on
}

// A tool that reaches servers of either family (Whois, Finger, Time) gets
// the IPv4 address when there is one, as ever, else the IPv6 one.
void TstDnsCacheEngine::eitherFamily() {
    QFETCH(QString, host);
    QFETCH(QString, address);
    TDnsCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    QCOMPARE(cache.ResolveHostEitherFamily(host), address);
    QCOMPARE(cache.ResolveHostEitherFamily(host), address);
}

QTEST_GUILESS_MAIN(TstDnsCacheEngine)
#include "tst_dnscacheengine.moc"
