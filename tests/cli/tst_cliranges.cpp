#include "cli/IPScanRanges.h"

#include <QtTest>

// The ranges `quorvix ipscan` takes, read into the IP Scan tab's range rows
// (arithmetic only: nothing is sent).
class TstCliRanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QString>("last");
        // clang-format off
        QTest::newRow("one-address")      << "198.51.100.7"                << "198.51.100." << 3 << qint64(7)   << qint64(7)   << "198.51.100.7";
        QTest::newRow("whole-ends")       << "198.51.100.1-198.51.100.254" << "198.51.100." << 3 << qint64(1)   << qint64(254) << "198.51.100.254";
        QTest::newRow("short-last")       << " 198.51.100.1-254 "          << "198.51.100." << 3 << qint64(1)   << qint64(254) << "198.51.100.254";
        QTest::newRow("host-octet-zero")  << "203.0.113.0-203.0.113.2"     << "203.0.113."  << 3 << qint64(0)   << qint64(2)   << "203.0.113.2";
        // Two shared octets: class B; positions count in base 255.
        QTest::newRow("b-crosses-octet")  << "198.51.100.254-101.0"        << "198.51."     << 2 << qint64(100 * 255 + 254) << qint64(101 * 255) << "198.51.101.0";
        QTest::newRow("b-0-to-300")       << "198.51.0.0-198.51.1.45"      << "198.51."     << 2 << qint64(0)   << qint64(300) << "198.51.1.45";
        QTest::newRow("a-one-shared")     << "203.0.113.7-203.1.0.0"       << "203."        << 1 << qint64(113 * 255 + 7) << qint64(65025) << "203.1.0.0";
        // A class click's range: host octets 1 to 254.
        QTest::newRow("block-24")         << "198.51.100.0/24"             << "198.51.100." << 3 << qint64(1)   << qint64(254) << "198.51.100.254";
        QTest::newRow("block-24-host")    << "198.51.100.77/24"            << "198.51.100." << 3 << qint64(1)   << qint64(254) << "198.51.100.254";
        QTest::newRow("block-16")         << "198.51.0.0/16"               << "198.51."     << 2 << qint64(256) << qint64(65024) << "198.51.254.254";
        QTest::newRow("block-8")          << "203.0.0.0/8"                 << "203."        << 1 << qint64(65025 + 255 + 1) << qint64(16581374) << "203.254.254.254";
        // clang-format on
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, prefix);
        QFETCH(int, fixed);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QString, last);
        TIPScanRange range;
        QCOMPARE(cli::ParseIPScanRange(text, &range), QString());
        QCOMPARE(range.Prefix, prefix);
        QCOMPARE(range.FixedOctets, fixed);
        QCOMPARE(range.From, from);
        QCOMPARE(range.To, to);
        QCOMPARE(cli::LastAddress(range), last);
        // What an earlier run's summary keeps reads back as the same range.
        TIPScanRange again;
        QCOMPARE(cli::ParseIPScanRange(cli::FirstAddress(range) + QLatin1Char('-') + cli::LastAddress(range),
                                       &again),
                 QString());
        QCOMPARE(again.To - again.From, range.To - range.From);
        QVERIFY(cli::RangeHolds(again, last));
    }

    // The IP Scan tab's rules, said in words.
    void refused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("empty")           << " "                        << "Error : you must enter an IP range";
        QTest::newRow("three-octets")    << "198.51.100"               << "is not an address or a range of addresses";
        QTest::newRow("two-dashes")      << "198.51.100.1-2-3"         << "is not an address or a range of addresses";
        QTest::newRow("name")            << "h10.qvx.test"             << "is not an address or a range of addresses";
        QTest::newRow("signed-octet")    << "198.51.100.+1"            << "is not an address or a range of addresses";
        QTest::newRow("octet-256")       << "198.51.100.256"           << "every octet must be a number from 0 to 255";
        QTest::newRow("prefix-300")      << "198.51.300.1-5"           << "every octet must be a number from 0 to 255";
        // Base 255 cannot hold a host octet of 255 ("1.255" would sweep "2.0").
        QTest::newRow("host-255")        << "198.51.100.255"           << "the host octets of a class C range must be numbers from 0 to 254";
        QTest::newRow("b-host-255")      << "198.51.100.1-198.51.255.9" << "the host octets of a class B range must be numbers from 0 to 254";
        QTest::newRow("from-above-to")   << "198.51.100.20-10"         << "the first address is above the last";
        QTest::newRow("no-shared-octet") << "198.51.100.1-203.0.113.5" << "both addresses must share their first octet";
        QTest::newRow("block-20")        << "198.51.100.0/20"          << "only /8, /16 and /24 blocks (classes A, B and C) can be swept";
        QTest::newRow("block-bad-octet") << "198.51.100.256/24"        << "every octet must be a number from 0 to 255";
        // clang-format on
    }

    void refused() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        TIPScanRange range;
        range.Prefix = QStringLiteral("kept");
        const QString refusal = cli::ParseIPScanRange(text, &range);
        QVERIFY2(refusal.startsWith(QLatin1String("Error : ")) && refusal.contains(message),
                 qPrintable(refusal));
        QCOMPARE(range.Prefix, QStringLiteral("kept"));
    }

    void holds() {
        TIPScanRange range;
        QCOMPARE(cli::ParseIPScanRange(QStringLiteral("198.51.100.254-101.3"), &range), QString());
        QVERIFY(cli::RangeHolds(range, QStringLiteral("198.51.100.254")));
        QVERIFY(cli::RangeHolds(range, QStringLiteral("198.51.101.0")));
        QVERIFY(!cli::RangeHolds(range, QStringLiteral("198.51.100.253")));
        QVERIFY(!cli::RangeHolds(range, QStringLiteral("198.51.101.4")));
        // Never swept: a host octet of 255, another prefix.
        QVERIFY(!cli::RangeHolds(range, QStringLiteral("198.51.100.255")));
        QVERIFY(!cli::RangeHolds(range, QStringLiteral("203.0.113.254")));
        QStringList addresses{"198.51.100.20", "198.51.100.3", "192.0.2.200", "198.51.100.100"};
        cli::SortAddresses(addresses);
        QCOMPARE(addresses, (QStringList{"192.0.2.200", "198.51.100.3", "198.51.100.20", "198.51.100.100"}));
    }
};

QTEST_APPLESS_MAIN(TstCliRanges)
#include "tst_cliranges.moc"
