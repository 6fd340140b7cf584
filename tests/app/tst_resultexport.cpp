#include "core/ResultExport.h"

#include <QtTest>

using Rows = QList<QStringList>;

class TstResultExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listTable_data();
    void listTable();
    void memoLines_data();
    void memoLines();
    void listJson_data();
    void listJson();
};

// The exported bytes of lists, byte for byte: each column as wide as its
// longest text plus two blanks, the header's last column padded, a row's not,
// CR LF after every line, UTF-8 without a byte-order mark.
void TstResultExport::listTable_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("expected");

    // clang-format off
    // The example of the written layout: columns NB and IP Address, one row.
    QTest::newRow("example-nb-ip")
        << QStringList{"NB", "IP Address"} << Rows{{"1", "10.0.0.1"}}
        << QByteArray("NB  IP Address  \r\n"
                      "--  ----------  \r\n"
                      "1   10.0.0.1\r\n");
    // The six list sources with their own columns.
    QTest::newRow("source-dns")
        << QStringList{"Name", "Value"}
        << Rows{{"QueryName", "example.test"}, {"RecursionAvailable", "1"}, {"Answer 1 (A)", "192.0.2.10"}}
        << QByteArray("Name                Value         \r\n"
                      "------------------  ------------  \r\n"
                      "QueryName           example.test\r\n"
                      "RecursionAvailable  1\r\n"
                      "Answer 1 (A)        192.0.2.10\r\n");
    QTest::newRow("source-ip-monitor")
        << QStringList{"Server", "IP Address", "Bytes", "Time", "TTL", "Error Message", "Error"}
        << Rows{{"host-a.test", "192.0.2.1", "56", "1 ms", "64", "", ""},
                {"host-b.test", "198.51.100.7", "56", "Timeout", "", "Timeout", "3"}}
        << QByteArray("Server       IP Address    Bytes  Time     TTL  Error Message  Error  \r\n"
                      "-----------  ------------  -----  -------  ---  -------------  -----  \r\n"
                      "host-a.test  192.0.2.1     56     1 ms     64                  \r\n"
                      "host-b.test  198.51.100.7  56     Timeout       Timeout        3\r\n");
    QTest::newRow("source-ping")
        << QStringList{"NB", "IP Address", "Bytes", "Time", "TTL"}
        << Rows{{"1", "127.0.0.1", "56", "0 ms", "64"}, {"2", "127.0.0.1", "56", "Timeout", ""}}
        << QByteArray("NB  IP Address  Bytes  Time     TTL  \r\n"
                      "--  ----------  -----  -------  ---  \r\n"
                      "1   127.0.0.1   56     0 ms     64\r\n"
                      "2   127.0.0.1   56     Timeout  \r\n");
    QTest::newRow("source-trace-route")
        << QStringList{"Hop", "IP Address", "Hostname", "Time", "Error Message"}
        << Rows{{"1", "192.0.2.1", "gw.example.test", "1 ms", ""},
                {"2", "*", "Reverse DNS not performed", "", "Timeout"}}
        << QByteArray("Hop  IP Address  Hostname                   Time  Error Message  \r\n"
                      "---  ----------  -------------------------  ----  -------------  \r\n"
                      "1    192.0.2.1   gw.example.test            1 ms  \r\n"
                      "2    *           Reverse DNS not performed        Timeout\r\n");
    QTest::newRow("source-port-scan")
        << QStringList{"Port Opened", "Service Name (Default)", "DATA received"}
        << Rows{{"22", "ssh", "SSH-2.0-OpenSSH_9.2"}, {"80", "http", ""}}
        << QByteArray("Port Opened  Service Name (Default)  DATA received        \r\n"
                      "-----------  ----------------------  -------------------  \r\n"
                      "22           ssh                     SSH-2.0-OpenSSH_9.2\r\n"
                      "80           http                    \r\n");
    QTest::newRow("source-ip-scan")
        << QStringList{"IP", "msecs", "NsLookUp"}
        << Rows{{"192.0.2.1", "0", "gw.example.test"}, {"192.0.2.20", "12", "Waiting for DNS reply..."}}
        << QByteArray("IP          msecs  NsLookUp                  \r\n"
                      "----------  -----  ------------------------  \r\n"
                      "192.0.2.1   0      gw.example.test\r\n"
                      "192.0.2.20  12     Waiting for DNS reply...\r\n");
    // Edge cases.
    QTest::newRow("empty-list")
        << QStringList{"Hop", "IP Address"} << Rows{}
        << QByteArray("Hop  IP Address  \r\n"
                      "---  ----------  \r\n");
    // Empty header and empty texts: width 2, two blanks and no dash.
    QTest::newRow("empty-column")
        << QStringList{"", "Value"} << Rows{{"", "x"}}
        << QByteArray("  Value  \r\n"
                      "  -----  \r\n"
                      "  x\r\n");
    QTest::newRow("missing-sub-items")
        << QStringList{"Server", "IP Address", "Time"} << Rows{{"a"}, {"bb", "1.2.3.4", "5"}}
        << QByteArray("Server  IP Address  Time  \r\n"
                      "------  ----------  ----  \r\n"
                      "a                   \r\n"
                      "bb      1.2.3.4     5\r\n");
    QTest::newRow("one-column")
        << QStringList{"IP"} << Rows{{"192.0.2.1"}, {"x"}}
        << QByteArray("IP         \r\n"
                      "---------  \r\n"
                      "192.0.2.1\r\n"
                      "x\r\n");
    // A text longer than its caption widens the column; nothing is cut.
    QTest::newRow("long-text")
        << QStringList{"Hop", "Hostname", "Time"}
        << Rows{{"1", "a-rather-long-reverse-name.of-a-router.example.test", "1 ms"}}
        << QByteArray("Hop  Hostname                                             Time  \r\n"
                      "---  ---------------------------------------------------  ----  \r\n"
                      "1    a-rather-long-reverse-name.of-a-router.example.test  1 ms\r\n");
    // Widths count characters, not bytes nor UTF-16 units: "ü" is two bytes,
    // the emoji four bytes and two units, each one character.
    QTest::newRow("non-ascii-widths")
        << QStringList{"Name", "Value"} << Rows{{QStringLiteral("Zürich"), "ok"}, {QStringLiteral("\U0001F600x"), "y"}}
        << QByteArray("Name    Value  \r\n"
                      "------  -----  \r\n"
                      "Z\xC3\xBCrich  ok\r\n"
                      "\xF0\x9F\x98\x80x      y\r\n");
    // A line break inside a cell (the end of a received banner) would split
    // the row: it becomes one blank.
    QTest::newRow("line-break-in-cell")
        << QStringList{"A", "B"} << Rows{{"x\r", "y\nz"}}
        << QByteArray("A   B    \r\n"
                      "--  ---  \r\n"
                      "x   y z\r\n");
    // clang-format on
}

void TstResultExport::listTable() {
    QFETCH(QStringList, captions);
    QFETCH(Rows, rows);
    QFETCH(QByteArray, expected);
    QCOMPARE(qvx::ExportFileBytes(qvx::FormatListLines(captions, rows)), expected);
}

// A memo's logical lines, each followed by CR LF.
void TstResultExport::memoLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // clang-format off
    QTest::newRow("two-lines")          << QString("a\nb")           << QByteArray("a\r\nb\r\n");
    QTest::newRow("trailing-break")     << QString("a\nb\n")         << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty-memo")         << QString()                 << QByteArray();
    QTest::newRow("one-empty-line")     << QString("\n")             << QByteArray("\r\n");
    QTest::newRow("blank-lines-kept")   << QString("a\n\n\nb")       << QByteArray("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("crlf-is-one-break")  << QString("a\r\nb\r\n")     << QByteArray("a\r\nb\r\n");
    QTest::newRow("non-ascii")          << QStringLiteral("Größe\n") << QByteArray("Gr\xC3\xB6\xC3\x9F" "e\r\n");
    // clang-format on
}

void TstResultExport::memoLines() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(qvx::ExportFileBytes(qvx::MemoLines(text)), expected);
}

// The JSON form: keys from the captions, one compact object per line.
void TstResultExport::listJson_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("expected");
    // clang-format off
    QTest::newRow("ping")
        << QStringList{"NB", "IP Address", "Time"} << Rows{{"1", "127.0.0.1", "0 ms"}, {"2"}}
        << QByteArray(R"({"ip_address":"127.0.0.1","nb":"1","time":"0 ms","type":"row"})" "\n"
                      R"({"ip_address":"","nb":"2","time":"","type":"row"})" "\n");
    // Empty, repeated and reserved captions still give distinct keys.
    QTest::newRow("odd-captions")
        << QStringList{"", "Name", "name", "Type", "Service Name (Default)"} << Rows{{"a", "b", "c", "d", "é\"\n"}}
        << QByteArray(R"({"column1":"a","name":"b","name_2":"c","service_name_default":")" "\xC3\xA9"
                      R"(\"\n","type":"row","type_2":"d"})" "\n");
    QTest::newRow("empty-list") << QStringList{"IP"} << Rows{} << QByteArray();
    // clang-format on
}

void TstResultExport::listJson() {
    QFETCH(QStringList, captions);
    QFETCH(Rows, rows);
    QFETCH(QByteArray, expected);
    QCOMPARE(qvx::ListJsonLines(captions, rows), expected);
}

QTEST_APPLESS_MAIN(TstResultExport)
#include "tst_resultexport.moc"
