#include "icmp/IPScan.h"
#include "icmp/IPScanRange.h"
#include "icmp/PingTrack.h"

#include <QtTest>

using namespace qvx::ipscan;

namespace {

// Probes that end at once, unanswered: the addresses a sweep hands out.
class TAddressRecorder final : public TIPScanReport {
public:
    TIPScan *Scan = nullptr;
    QStringList Probed;

    void SetStatus(const QString &) override {}
    void SetSweepGauge(int) override {}
    void SetLookupGauge(int) override {}
    void SetRangeCell(int, TIPScanRangeCell, const QString &) override {}
    void AddResult(const QString &, const QString &, const QString &) override {}
    void SetResultName(int, const QString &) override {}
    void StartProbe(const QString &address) override {
        Probed << address;
        TIPScanProbe probe;
        probe.Address = address;
        Scan->ProbeDone(probe);
    }
};

TAddress6 Address6(const char *text) {
    return *ParseAddress6(QString::fromLatin1(text));
}

} // namespace

// The address arithmetic of the IP scan and the IP monitor's notification text.
class TstIPScanUnit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void positions_data();
    void positions();
    void percentDone_data();
    void percentDone();
    void notifyText_data();
    void notifyText();
    void blocksOfBothFamilies();
};

void TstIPScanUnit::positions_data() {
    QTest::addColumn<int>("fixed");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("host");
    // clang-format off
    QTest::newRow("c-first")        << 3 << qint64(0)        << "0";
    QTest::newRow("c-last")         << 3 << qint64(254)      << "254";
    QTest::newRow("b-0.254")        << 2 << qint64(254)      << "0.254";
    // The class B example range 0 to 300 crosses into the next octet after .254.
    QTest::newRow("b-crosses")      << 2 << qint64(255)      << "1.0";
    QTest::newRow("b-300")          << 2 << qint64(300)      << "1.45";
    QTest::newRow("b-last")         << 2 << qint64(65024)    << "254.254";
    QTest::newRow("a-1.1.1")        << 1 << qint64(65025 + 255 + 1) << "1.1.1";
    QTest::newRow("a-113.0.7")      << 1 << qint64(113 * 65025 + 7) << "113.0.7";
    QTest::newRow("a-last")         << 1 << qint64(16581374) << "254.254.254";
    // clang-format on
}

void TstIPScanUnit::positions() {
    QFETCH(int, fixed);
    QFETCH(qint64, position);
    QFETCH(QString, host);
    QCOMPARE(HostPart(position, fixed), host);
    QList<int> octets;
    for (const QString &octet : host.split(QLatin1Char('.')))
        octets << octet.toInt();
    QCOMPARE(PositionOf(octets, fixed), position);
    QVERIFY(position <= MaxPosition(fixed));
}

void TstIPScanUnit::percentDone_data() {
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("percent");
    // clang-format off
    QTest::newRow("first-of-3")   << qint64(1) << qint64(1) << qint64(3) << 0;
    QTest::newRow("second-of-3")  << qint64(2) << qint64(1) << qint64(3) << 50;
    QTest::newRow("third-of-3")   << qint64(3) << qint64(1) << qint64(3) << 100;
    // A one-address range would divide by zero.
    QTest::newRow("one-address")  << qint64(7) << qint64(7) << qint64(7) << 100;
    QTest::newRow("class-a-wide") << qint64(16581374) << qint64(0) << qint64(16581374) << 100;
    // clang-format on
}

void TstIPScanUnit::percentDone() {
    QFETCH(qint64, position);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, percent);
    QCOMPARE(PercentDone(position, from, to), percent);
}

void TstIPScanUnit::notifyText_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("wait");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("threshold-2-delay-60") << qint64(2) << qint64(60)
        << "srv [203.0.113.4] Is unreacheable since 120 seconds (2 Pings where sended)";
    QTest::newRow("fourth-timeout")       << qint64(4) << qint64(60)
        << "srv [203.0.113.4] Is unreacheable since 240 seconds (4 Pings where sended)";
    // Repetition off: no delay, not a negative number of seconds.
    QTest::newRow("repetition-off")       << qint64(1) << qint64(-1)
        << "srv [203.0.113.4] Is unreacheable since 0 seconds (1 Pings where sended)";
    QTest::newRow("large-delay")          << qint64(3) << qint64(3000000000LL)
        << "srv [203.0.113.4] Is unreacheable since 9000000000 seconds (3 Pings where sended)";
    // clang-format on
}

void TstIPScanUnit::notifyText() {
    QFETCH(qint64, count);
    QFETCH(qint64, wait);
    QFETCH(QString, text);
    QCOMPARE(PingTrackNotifyText(QStringLiteral("srv"), QStringLiteral("203.0.113.4"), count, wait), text);
}

// IPv4 blocks first, then the IPv6 ones address by address, carrying into
// the next group and ending at the last address of the space; a block larger
// than a range may be is not swept.
void TstIPScanUnit::blocksOfBothFamilies() {
    TAddressRecorder report;
    TIPScan scan(report);
    report.Scan = &scan;
    TIPScanSettings settings;
    settings.ReverseLookups = false;
    const std::vector<TIPScanBlock> blocks{{0xCB007101u, 0xCB007102u}};
    const std::vector<TIPScanBlock6> blocks6{{Address6("2001:db8::fffe"), Address6("2001:db8::1:1")},
                                             {Address6("ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"),
                                              Address6("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff")},
                                             {Address6("2001:db8::"), Address6("2001:db8::1:0")}};
    scan.Run(settings, blocks, blocks6, {});
    QCOMPARE(report.Probed,
             (QStringList{"203.0.113.1", "203.0.113.2", "2001:db8::fffe", "2001:db8::ffff", "2001:db8::1:0",
                          "2001:db8::1:1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe",
                          "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"}));
}

QTEST_APPLESS_MAIN(TstIPScanUnit)
#include "tst_ipscanunit.moc"
