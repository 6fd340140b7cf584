#include "portscan/ServiceTable.h"

#include <QtTest>

class TstServiceTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void namedPortsPerProtocol_data();
    void namedPortsPerProtocol();
};

// An empty `protocol` with `merged` set asks the one-argument form.
void TstServiceTable::lookup_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("expected");

    // clang-format off
    // Outside 0..65535, or a port without an entry: no name for any protocol.
    QTest::newRow("range-zero-tcp")        << 0 << false << "TCP" << "";
    QTest::newRow("range-zero-merged")     << 0 << true << "" << "";
    QTest::newRow("range-negative-udp")    << -7 << false << "UDP" << "";
    QTest::newRow("range-negative-merged") << -80 << true << "" << "";
    QTest::newRow("range-65536-tcp")       << 65536 << false << "TCP" << "";
    QTest::newRow("range-65536-merged")    << 65536 << true << "" << "";
    QTest::newRow("range-65616-merged")    << 65536 + 80 << true << "" << "";
    QTest::newRow("range-unnamed-merged")  << 8 << true << "" << "";
    // An every-protocol entry answers any protocol text, even an odd one.
    QTest::newRow("every-80-icmp")         << 80 << false << "ICMP" << "Web";
    QTest::newRow("every-80-lowercase")    << 80 << false << "tcp" << "Web";
    QTest::newRow("every-80-empty")        << 80 << false << "" << "Web";
    QTest::newRow("every-9-udp")           << 9 << false << "UDP" << "discard (sink null)";
    QTest::newRow("every-8080-tcp")        << 8080 << false << "TCP" << "Proxy";
    QTest::newRow("every-3128-merged")     << 3128 << true << "" << "Proxy";
    QTest::newRow("every-53-merged")       << 53 << true << "" << "domain (nameserver)";
    QTest::newRow("every-751-merged")      << 751 << true << "" << "kerberos_master";
    // One protocol only, compared exactly and case-sensitively.
    QTest::newRow("single-79-tcp")         << 79 << false << "TCP" << "finger";
    QTest::newRow("single-79-udp")         << 79 << false << "UDP" << "";
    QTest::newRow("single-79-lowercase")   << 79 << false << "tcp" << "";
    QTest::newRow("single-79-merged")      << 79 << true << "" << "finger";
    QTest::newRow("single-123-tcp")        << 123 << false << "TCP" << "";
    QTest::newRow("single-123-merged")     << 123 << true << "" << "ntp (ntpd ntp)";
    QTest::newRow("single-103-tcp")        << 103 << false << "TCP" << "dictionary (webster)/x400";
    QTest::newRow("single-556-tcp")        << 556 << false << "TCP" << "remotefs (rfs_server rfs)";
    QTest::newRow("single-10011-udp")      << 10011 << false << "UDP" << "rscsb";
    QTest::newRow("single-10012-merged")   << 10012 << true << "" << "qmaster";
    // Split entries: each protocol its own name, the merged form joins them.
    QTest::newRow("split-520-tcp")         << 520 << false << "TCP" << "efs";
    QTest::newRow("split-520-udp")         << 520 << false << "UDP" << "route (router routed)";
    QTest::newRow("split-520-icmp")        << 520 << false << "ICMP" << "";
    QTest::newRow("split-520-merged")      << 520 << true << "" << "efs or route (router routed)";
    QTest::newRow("split-512-merged")      << 512 << true << "" << "exec or biff (comsat)";
    QTest::newRow("split-531-merged")      << 531 << true << "" << "conference (chat) or rvd-control (MIT disk)";
    QTest::newRow("split-10004-merged")    << 10004 << true << "" << "remp or rscs4";
    // clang-format on
}

void TstServiceTable::lookup() {
    QFETCH(int, port);
    QFETCH(bool, merged);
    QFETCH(QString, protocol);
    QFETCH(QString, expected);
    const QString actual = merged ? GetServiceFromPort(port) : GetServiceFromPort(port, protocol);
    QCOMPARE(actual, expected);
}

// Counts over the whole port range show that every entry is there with its kind.
void TstServiceTable::namedPortsPerProtocol_data() {
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("named");

    // clang-format off
    QTest::newRow("count-tcp")      << false << "TCP" << 14 + 10 + 52;
    QTest::newRow("count-udp")      << false << "UDP" << 14 + 10 + 38;
    QTest::newRow("count-other")    << false << "Udp" << 14;
    QTest::newRow("count-merged")   << true << "" << 114;
    // clang-format on
}

void TstServiceTable::namedPortsPerProtocol() {
    QFETCH(bool, merged);
    QFETCH(QString, protocol);
    QFETCH(int, named);
    int count = 0;
    for (int port = -1; port <= 65536; ++port)
        if (!(merged ? GetServiceFromPort(port) : GetServiceFromPort(port, protocol)).isEmpty())
            ++count;
    QCOMPARE(count, named);
}

QTEST_APPLESS_MAIN(TstServiceTable)
#include "tst_servicetable.moc"
