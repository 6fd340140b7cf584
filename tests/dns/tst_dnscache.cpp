#include "UdpResponder.h"
#include "app/TForm1.h"
#include "dns/FastDNSQuery.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "ui/DesignedSize.h"
#include "ui/widgets/TListView.h"

#include <QHeaderView>
#include <QtTest>

// The DNS cache with its window, against dnsmasq on 127.0.0.1:53 and scripted
// servers on 127.0.0.2 / 127.0.0.3 (silent, or answering late), all inside the
// test's own namespace.
class TstDnsCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void window();
    void shownFromTheMainWindowMenu();
    void isNumericAddress_data();
    void isNumericAddress();
    void mixedCaseSharesOneEntry();
    void trailingDotIsAnotherKey();
    void notCached_data();
    void notCached();
    void addressesAreNotLookedUp_data();
    void addressesAreNotLookedUp();
    void silentServerGivesEmptyAfterTimeout();
    void nestedLookupOfTheSameNameKeepsOneRow();
    void lookupThreadIsFreedOnlyAfterRelease_data();
    void lookupThreadIsFreedOnlyAfterRelease();
};

namespace {

QString Row(const TTDNSCache &cache, int row) {
    return cache.LVDNSCache->Cell(row, 0) + ' ' + cache.LVDNSCache->Cell(row, 1) + ' ' +
           cache.LVDNSCache->Cell(row, 2);
}

} // namespace

void TstDnsCache::initTestCase() {
    if (!QFile::exists(QStringLiteral("/usr/sbin/dnsmasq")))
        QSKIP("dnsmasq is not installed");
}

void TstDnsCache::window() {
    TTDNSCache cache;
    QCOMPARE(cache.windowTitle(), QStringLiteral("Quorvix DNS Cache"));
    QCOMPARE(cache.size(), qvx::Designed(QSize(556, 398)));
    auto *list = cache.findChild<TListView *>(QStringLiteral("LVDNSCache"));
    QVERIFY(list);
    QCOMPARE(list->columnCount(), 3);
    const QStringList captions{"Host", " Address", "Requested"};
    const QList<int> widths{200, 200, 80};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(list->headerItem()->text(c), captions[c]);
        QCOMPARE(list->header()->sectionSize(c), qvx::Designed(widths[c]));
    }
    QCOMPARE(TTDNSCache::Instance(), &cache);
}

void TstDnsCache::shownFromTheMainWindowMenu() {
    TForm1 form;
    TTDNSCache cache;
    form.TDNSCache = &cache;
    form.move(100, 80);
    form.show();
    auto *entry = form.findChild<QAction *>(QStringLiteral("ShowDNScacheWindows1"));
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Show DNS cache Windows..."));
    QVERIFY(!cache.isVisible());
    entry->trigger();
    QVERIFY(cache.isVisible());
    // Centred, give or take the pixel of an odd size difference.
    const QPoint offset = cache.geometry().center() - form.geometry().center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
}

void TstDnsCache::isNumericAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("dotted-address") << "198.51.100.7" << true;
    QTest::newRow("last-label-0") << "host.0" << true;
    QTest::newRow("last-label-255") << "host.255" << true;
    QTest::newRow("last-label-256") << "host.256" << false;
    QTest::newRow("last-label-four-digits") << "host.0255" << false;
    QTest::newRow("last-label-negative") << "host.-1" << false;
    QTest::newRow("alphabetic") << "host.qvx.test" << false;
    QTest::newRow("trailing-dot-empty-part") << "192.0.2.1." << false;
    QTest::newRow("no-dot") << "255" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("mixed-label") << "host.1a" << false;
}

void TstDnsCache::isNumericAddress() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(TTDNSCache::IsNumericAddress(text), numeric);
}

void TstDnsCache::mixedCaseSharesOneEntry() {
    TTDNSCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    QCOMPARE(cache.ResolveHost(QStringLiteral("Host.QVX.Test")), QStringLiteral("198.51.100.7"));
    QCOMPARE(cache.ResolveHost(QStringLiteral("host.qvx.test")), QStringLiteral("198.51.100.7"));
    QCOMPARE(cache.LVDNSCache->RowCount(), 1);
    QCOMPARE(Row(cache, 0), QStringLiteral("host.qvx.test 198.51.100.7 2"));
    QCOMPARE(cache.FindEntry(QStringLiteral("host.qvx.test")), 0);
    QCOMPARE(cache.FindEntry(QStringLiteral("Host.QVX.Test")), -1); // the key is lower-cased by ResolveHost
}

void TstDnsCache::trailingDotIsAnotherKey() {
    TTDNSCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    QCOMPARE(cache.ResolveHost(QStringLiteral("mx1.qvx.test")), QStringLiteral("198.51.100.21"));
    QCOMPARE(cache.ResolveHost(QStringLiteral("mx1.qvx.test.")), QStringLiteral("198.51.100.21"));
    QCOMPARE(cache.LVDNSCache->RowCount(), 2);
    QCOMPARE(Row(cache, 0), QStringLiteral("mx1.qvx.test 198.51.100.21 1"));
    QCOMPARE(Row(cache, 1), QStringLiteral("mx1.qvx.test. 198.51.100.21 1"));
}

void TstDnsCache::notCached_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("server");
    // The alias's first answer is the CNAME: no address, though an A record follows.
    QTest::newRow("cname-first-no-address") << "alias.qvx.test"
                                            << "127.0.0.1";
    QTest::newRow("nxdomain") << "missing.qvx.test"
                              << "127.0.0.1";
    QTest::newRow("mx-name-has-no-a") << "mail.qvx.test"
                                      << "127.0.0.1";
    QTest::newRow("no-server-configured") << "host.qvx.test"
                                          << "";
    // Nothing listens on 127.0.0.4:53: the refusal ends the wait early.
    QTest::newRow("server-port-closed") << "host.qvx.test"
                                        << "127.0.0.4";
    QTest::newRow("name-too-long") << QStringList(5, QString(60, 'x')).join('.') << "127.0.0.1";
}

void TstDnsCache::notCached() {
    QFETCH(QString, host);
    QFETCH(QString, server);
    TTDNSCache cache;
    cache.SetLocalDNS(server);
    QCOMPARE(cache.ResolveHost(host), QString());
    QCOMPARE(cache.LVDNSCache->RowCount(), 0);
}

void TstDnsCache::addressesAreNotLookedUp_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("result"); // empty: looked up (and not found)
    QTest::newRow("dotted-address") << "198.51.100.99"
                                    << "198.51.100.99";
    QTest::newRow("last-label-255") << "Host.255"
                                    << "host.255";
    QTest::newRow("last-label-256") << "host.256"
                                    << "";
    QTest::newRow("last-label-1000") << "host.1000"
                                     << "";
}

void TstDnsCache::addressesAreNotLookedUp() {
    QFETCH(QString, host);
    QFETCH(QString, result);
    UdpResponder silent("127.0.0.2", 53);
    QVERIFY2(silent.IsOpen(), "127.0.0.2:53 is taken");
    TTDNSCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.2"));
    cache.SetLocalDNSTimeOut(200);
    QCOMPARE(cache.ResolveHost(host), result);
    QCOMPARE(cache.LVDNSCache->RowCount(), 0);
    // A request, had there been one, was sent before ResolveHost returned.
    const QByteArray request = silent.Receive(0);
    QCOMPARE(request.isEmpty(), !result.isEmpty());
}

void TstDnsCache::silentServerGivesEmptyAfterTimeout() {
    UdpResponder silent("127.0.0.2", 53);
    QVERIFY(silent.IsOpen());
    TTDNSCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.2"));
    cache.SetLocalDNSTimeOut(300);
    // The window's thread keeps serving events while it waits.
    bool served = false;
    QTimer::singleShot(0, &cache, [&] { served = true; });
    QCOMPARE(cache.ResolveHost(QStringLiteral("host.qvx.test")), QString());
    QVERIFY(served);
    QCOMPARE(cache.LVDNSCache->RowCount(), 0);
    QVERIFY(!silent.Receive(0).isEmpty());
}

void TstDnsCache::nestedLookupOfTheSameNameKeepsOneRow() {
    // Answers every A question with 192.0.2.55, 300 ms late.
    UdpResponder late("127.0.0.3", 53);
    QVERIFY(late.IsOpen());
    late.Serve(
        [](const QByteArray &request) {
            return UdpResponder::Answer(request, "8180", 1,
                                        QByteArray::fromHex("c00c 0001 0001 0000003c 0004 c0000237"));
        },
        300);
    TTDNSCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.3"));
    cache.SetLocalDNSTimeOut(5000);
    QString inner;
    // A second ResolveHost, started from an event served while the first waits.
    QTimer::singleShot(50, &cache, [&] { inner = cache.ResolveHost(QStringLiteral("late.qvx.test")); });
    QCOMPARE(cache.ResolveHost(QStringLiteral("late.qvx.test")), QStringLiteral("192.0.2.55"));
    QCOMPARE(inner, QStringLiteral("192.0.2.55"));
    QCOMPARE(cache.LVDNSCache->RowCount(), 1);
    QCOMPARE(Row(cache, 0), QStringLiteral("late.qvx.test 192.0.2.55 2"));
}

void TstDnsCache::lookupThreadIsFreedOnlyAfterRelease_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("result");
    QTest::newRow("answered") << "127.0.0.1"
                              << "198.51.100.7";
    QTest::newRow("timed-out") << "127.0.0.2"
                               << "";
}

void TstDnsCache::lookupThreadIsFreedOnlyAfterRelease() {
    QFETCH(QString, server);
    QFETCH(QString, result);
    UdpResponder silent("127.0.0.2", 53);
    auto *lookup = new TFastDNSQuery;
    QPointer<TFastDNSQuery> alive(lookup);
    lookup->LookupServer = server;
    lookup->LookupName = QStringLiteral("host.qvx.test");
    lookup->LookupTimeout = 200;
    lookup->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(!lookup->Running && lookup->isFinished(), 5000);
    // Everything that could free it has run: the end of the thread and the
    // deferred deletions. Not released yet, so the result is still there.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    QCOMPARE(lookup->LookupResult, result);
    lookup->Release();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
}

QTEST_MAIN(TstDnsCache)
#include "tst_dnscache.moc"
