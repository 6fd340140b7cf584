#include "notify/CodePage850.h"
#include "notify/MailText.h"
#include "notify/NetSendClient.h"

#include <QLocale>
#include <QtTest>

// The pieces of a mail and of a network message as they go on the wire.
class TstMailText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateTime_data();
    void dateTime();
    void headerValue_data();
    void headerValue();
    void messageLines_data();
    void messageLines();
    void wireDataLines_data();
    void wireDataLines();
    void foldHeader();
    void base64AllBytes();
    void codePage_data();
    void codePage();
    void netBiosName();
};

namespace {

TTimeZoneState Zone(TTimeZoneState::Mode mode, int bias, int daylightBias = 0) {
    TTimeZoneState zone;
    zone.mode = mode;
    zone.bias = bias;
    zone.daylightBias = daylightBias;
    return zone;
}

QList<QByteArray> Bytes(std::initializer_list<const char *> lines) {
    QList<QByteArray> out;
    for (const char *line : lines)
        out << QByteArray(line);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(TTimeZoneState)

void TstMailText::dateTime_data() {
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<TTimeZoneState>("zone");
    QTest::addColumn<QString>("expected");
    const QDateTime utc(QDate(2024, 3, 5), QTime(3, 37, 3), Qt::UTC);
    const auto standard = TTimeZoneState::Standard;
    // The bias is what local time needs added to give UTC, in minutes.
    // clang-format off
    QTest::newRow("zone-east-half-hour")  << utc << Zone(standard, -330) << "Tue, 5 Mar 2024 09:07:03 +0530";
    QTest::newRow("zone-west-half-hour")  << utc << Zone(standard, 210)  << "Tue, 5 Mar 2024 00:07:03 -0330";
    QTest::newRow("zone-west-day-before") << utc << Zone(standard, 300)  << "Mon, 4 Mar 2024 22:37:03 -0500";
    QTest::newRow("zone-daylight")        << utc << Zone(TTimeZoneState::Daylight, -60, -60)
                                          << "Tue, 5 Mar 2024 05:37:03 +0200";
    // "+" only east of UTC: UTC itself is written "-0000", like an unknown zone.
    QTest::newRow("zone-utc")             << utc << Zone(standard, 0)    << "Tue, 5 Mar 2024 03:37:03 -0000";
    QTest::newRow("zone-unknown")         << utc << Zone(TTimeZoneState::Unknown, -330)
                                          << "Tue, 5 Mar 2024 03:37:03 -0000";
    QTest::newRow("date-new-year")        << QDateTime(QDate(2026, 12, 31), QTime(23, 0, 0), Qt::UTC)
                                          << Zone(standard, -60)     << "Fri, 1 Jan 2027 00:00:00 +0100";
    // clang-format on
}

void TstMailText::dateTime() {
    QFETCH(QDateTime, utc);
    QFETCH(TTimeZoneState, zone);
    QFETCH(QString, expected);
    // English names whatever the language of the system.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(Rfc822DateTime(utc, zone), expected);
    QLocale::setDefault(QLocale::c());
}

void TstMailText::headerValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("plain") << "Server down" << "Server down";
    QTest::newRow("crlf-header") << "a\r\nBcc: evil@qvx.test" << "a Bcc: evil@qvx.test";
    QTest::newRow("lone-lf") << "a\nb" << "a b";
    QTest::newRow("lone-cr") << "a\rb" << "a b";
    QTest::newRow("lf-cr-is-two") << "a\n\rb" << "a  b";
    QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "a b";
    // clang-format on
}

void TstMailText::headerValue() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(HeaderValueOneLine(value), expected);
}

void TstMailText::messageLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("lines");
    // clang-format off
    QTest::newRow("one")            << QByteArray("Test Message")     << Bytes({"Test Message"});
    QTest::newRow("empty")          << QByteArray()                   << Bytes({""});
    QTest::newRow("every-break")    << QByteArray("a\r\nb\nc\rd")      << Bytes({"a", "b", "c", "d"});
    QTest::newRow("trailing-break") << QByteArray("a\r\n")             << Bytes({"a", ""});
    QTest::newRow("dot-command")    << QByteArray("text\r\n.\r\nMAIL FROM:<x@qvx.test>")
                                    << Bytes({"text", ".", "MAIL FROM:<x@qvx.test>"});
    // clang-format on
}

void TstMailText::messageLines() {
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(SplitMessageLines(text), lines);
}

void TstMailText::wireDataLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<QByteArray>>("wire");
    const QByteArray a998(998, 'a');
    // RFC 5321 4.5.2 (dot-stuffing) and 4.5.3.1.6 (998 octets before CR LF).
    // clang-format off
    QTest::newRow("plain")       << QByteArray("abc")     << Bytes({"abc"});
    QTest::newRow("empty")       << QByteArray()          << Bytes({""});
    QTest::newRow("dot-leading") << QByteArray(".hidden") << Bytes({"..hidden"});
    QTest::newRow("dot-alone")   << QByteArray(".")       << Bytes({".."});
    QTest::newRow("long-exact")  << a998                  << QList<QByteArray>{a998};
    QTest::newRow("long-split")  << QByteArray(2000, 'a') << QList<QByteArray>{a998, a998, QByteArray(4, 'a')};
    // The stuffed dot counts: 997 octets go with it.
    QTest::newRow("long-dot")    << QByteArray(".") + QByteArray(998, 'b')
                                 << QList<QByteArray>{".." + QByteArray(996, 'b'), QByteArray(2, 'b')};
    QTest::newRow("split-piece-dot") << a998 + "." << QList<QByteArray>{a998, ".."};
    // An e acute is two octets: the split goes before it, not through it.
    QTest::newRow("utf8-not-cut") << QByteArray(997, 'a') + "\xc3\xa9"
                                  << QList<QByteArray>{QByteArray(997, 'a'), "\xc3\xa9"};
    // clang-format on
}

void TstMailText::wireDataLines() {
    QFETCH(QByteArray, line);
    QFETCH(QList<QByteArray>, wire);
    QCOMPARE(WireDataLines(line), wire);
}

void TstMailText::foldHeader() {
    const QByteArray words = "Subject: " + QByteArray("word ").repeated(400);
    const QList<QByteArray> folded = FoldHeaderLine(words);
    QVERIFY(folded.size() > 1);
    QByteArray unfolded;
    for (const QByteArray &line : folded) {
        QVERIFY2(line.size() <= 998, QByteArray::number(line.size()));
        unfolded += line;
    }
    // Folded before a blank: unfolding gives the line back unchanged.
    QCOMPARE(unfolded, words);
    for (qsizetype i = 1; i < folded.size(); ++i)
        QVERIFY(folded.at(i).startsWith(' '));

    const QByteArray solid = "Subject: " + QByteArray(3000, 'x');
    const QList<QByteArray> cut = FoldHeaderLine(solid);
    QByteArray joined;
    for (const QByteArray &line : cut) {
        QVERIFY(line.size() <= 998);
        joined += line;
    }
    QCOMPARE(joined.count('x'), 3000);
}

void TstMailText::base64AllBytes() {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const QList<QByteArray> lines = Base64Lines(all);
    QByteArray decoded;
    for (const QByteArray &line : lines) {
        QVERIFY(line.size() <= 76);
        decoded += QByteArray::fromBase64(line, QByteArray::AbortOnBase64DecodingErrors);
    }
    QCOMPARE(decoded, all);
    QCOMPARE(lines.first(),
             QByteArray("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4"));
    QVERIFY(lines.last().endsWith("=="));
}

void TstMailText::codePage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // clang-format off
    QTest::newRow("ascii") << "Server down" << QByteArray("Server down");
    QTest::newRow("latin") << QString::fromUtf8("Caf\xc3\xa9 \xc3\x84") << QByteArray("Caf\x82 \x8e");
    QTest::newRow("box") << QString(QChar(0x2550)) << QByteArray("\xcd");
    QTest::newRow("unmappable") << QString::fromUtf8("\xe2\x82\xac") << QByteArray("?");
    QTest::newRow("outside-bmp") << QString::fromUtf8("\xf0\x9f\x98\x80!") << QByteArray("?!");
    // clang-format on
}

void TstMailText::codePage() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToCodePage850(text), bytes);
}

void TstMailText::netBiosName() {
    // RFC 1001 14.1: "FRED" padded to 15 blanks, suffix 0x03, each half-byte + 'A'.
    const QByteArray encoded = TNetSendClient::EncodeNetBiosName(QStringLiteral("FRED"), 0x03);
    QCOMPARE(encoded.size(), 34);
    QCOMPARE(encoded, QByteArray(" EGFCEFEECACACACACACACACACACACAAD") + '\0');
}

QTEST_APPLESS_MAIN(TstMailText)
#include "tst_mailtext.moc"
