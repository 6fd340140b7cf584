#include "core/BuildInfo.h"
#include "core/RtfReader.h"

#include <QFile>
#include <QtTest>

using qvx::TRtfParagraph;
using qvx::TRtfRun;

namespace {

// Paragraphs as text, one line each.
QString PlainText(const QList<TRtfParagraph> &paragraphs) {
    QStringList lines;
    for (const TRtfParagraph &paragraph : paragraphs) {
        QString line;
        for (const TRtfRun &run : paragraph)
            line += run.text;
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

TRtfRun Run(const QString &text, bool bold = false, bool italic = false, bool underline = false,
            int halfPoints = 24) {
    return TRtfRun{text, bold, italic, underline, halfPoints};
}

QByteArray Fixture(const QString &relative) {
    QFile file(qEnvironmentVariable("QVX_TEST_DATA") + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(file.fileName()));
    return file.readAll();
}

} // namespace

class TstRtfReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixtureFormatsAndEscapes();
    void brokenOrOddInput_data();
    void brokenOrOddInput();
    void shippedHistoryReads();
    void boundedWhateverTheInput_data();
    void boundedWhateverTheInput();
};

void TstRtfReader::fixtureFormatsAndEscapes() {
    const QList<TRtfParagraph> paragraphs = qvx::ReadRtf(Fixture(QStringLiteral("data/history.rtf")));
    QCOMPARE(paragraphs.size(), 4);
    // Groups carry their format; the font and colour tables and the
    // ignorable destination give no text.
    const TRtfParagraph first = {
        Run(QStringLiteral("Plain ")), Run(QStringLiteral("bold"), true),
        Run(QStringLiteral(" and ")),  Run(QStringLiteral("italic"), false, true),
        Run(QStringLiteral(" ")),      Run(QStringLiteral("under"), false, false, true),
        Run(QStringLiteral(" end"))};
    QCOMPARE(paragraphs[0], first);
    // \'e9 and \'80 in Windows-1252; \u with its fallback skipped, by \uc1 and
    // then \uc2 inside a group.
    QCOMPARE(paragraphs[1], TRtfParagraph{Run(QStringLiteral("Café € and € euro—done"))});
    QCOMPARE(paragraphs[2], TRtfParagraph{Run(QStringLiteral("\tTabbed\u2028broken"))});
    QCOMPARE(paragraphs[3], TRtfParagraph{Run(QStringLiteral("Big"), false, false, false, 40)});
}

// Malformed input never crashes or hangs: it gives what could be read.
void TstRtfReader::brokenOrOddInput_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    const QByteArray deep = QByteArray(100000, '{') + "x" + QByteArray(100000, '}');
    // clang-format off
    QTest::newRow("empty")                  << QByteArray()                                  << QString();
    QTest::newRow("ends-in-backslash")      << QByteArray("{\\rtf1 abc\\")                   << QStringLiteral("abc");
    QTest::newRow("ends-in-hex-escape")     << QByteArray("{\\rtf1 a\\'4")                   << QStringLiteral("a");
    QTest::newRow("hex-escape-not-hex")     << QByteArray("{\\rtf1 a\\'zzb}")                << QStringLiteral("azzb");
    QTest::newRow("group-never-closed")     << QByteArray("{\\rtf1 {\\b a")                  << QStringLiteral("a");
    QTest::newRow("text-after-the-end")     << QByteArray("{\\rtf1 a}}b")                    << QStringLiteral("a");
    QTest::newRow("nesting-too-deep")       << QByteArray("{\\rtf1 " + deep + "y}")          << QStringLiteral("y");
    QTest::newRow("binary-run")             << QByteArray("{\\rtf1 a\\bin3 }}}b}")           << QStringLiteral("ab");
    QTest::newRow("binary-run-past-end")    << QByteArray("{\\rtf1 a\\bin99999999999 zz}")   << QStringLiteral("a");
    QTest::newRow("control-word-overlong")  << QByteArray("{\\rtf1 \\" + QByteArray(10000, 'a') + " x}") << QStringLiteral("x");
    QTest::newRow("u-surrogate-pair")       << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}")    << QStringLiteral("\U0001F600");
    QTest::newRow("u-lone-surrogate")       << QByteArray("{\\rtf1 \\u-10179?x}")            << QStringLiteral("\uFFFDx");
    QTest::newRow("u-fallback-escape")      << QByteArray("{\\rtf1 \\u233\\'e9!}")           << QStringLiteral("é!");
    QTest::newRow("ignorable-destination")  << QByteArray("{\\rtf1 {\\*\\unknown hidden}shown}") << QStringLiteral("shown");
    QTest::newRow("picture-skipped")        << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47}b}") << QStringLiteral("ab");
    QTest::newRow("table-skipped")          << QByteArray("{\\rtf1 before\\par\\trowd\\intbl c1\\cell c2\\cell\\row\\pard after\\par}")
                                            << QStringLiteral("before\nafter");
    QTest::newRow("escaped-braces")         << QByteArray("{\\rtf1 \\{a\\}\\\\}")            << QStringLiteral("{a}\\");
    QTest::newRow("not-rich-text")          << QByteArray("plain line\nsecond\n")            << QStringLiteral("plain line\nsecond");
    // clang-format on
}

void TstRtfReader::brokenOrOddInput() {
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QCOMPARE(PlainText(qvx::ReadRtf(data)), text);
}

void TstRtfReader::shippedHistoryReads() {
    // Our own history reads as rich text: a bold title, then the versions,
    // this one among them.
    const QList<TRtfParagraph> paragraphs = qvx::ReadRtf(Fixture(QStringLiteral("../../data/Info.rtf")));
    QVERIFY(paragraphs.size() > 10);
    QVERIFY(!paragraphs.first().isEmpty());
    QVERIFY(paragraphs.first().first().bold);
    QVERIFY(PlainText(paragraphs).contains(QStringLiteral("Version " QVX_VERSION)));
    QVERIFY(!PlainText(paragraphs).contains(QLatin1Char('\\')));
}

void TstRtfReader::boundedWhateverTheInput_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("first");
    constexpr qsizetype eightMiB = 8 * 1024 * 1024;
    // A corrupt history of line feeds: as plain text and as rich text.
    QTest::newRow("plain-line-feeds") << QByteArray("first\n") + QByteArray(eightMiB, '\n') << "first";
    QTest::newRow("rtf-line-break-symbols")
        << QByteArray("{\\rtf1 first\\par ") + QByteArray("\\\n").repeated(eightMiB / 2) << "first";
    QTest::newRow("rtf-par-words") << QByteArray("{\\rtf1 first\\par ") +
                                          QByteArray("\\par ").repeated(eightMiB / 5)
                                   << "first";
    // A format change at every character: a run each.
    QTest::newRow("rtf-run-per-character")
        << QByteArray("{\\rtf1 first\\par ") + QByteArray("\\b x\\b0 y").repeated(eightMiB / 10) << "first";
}

// Whatever the input, what is made stays bounded: reading stops at a number
// of paragraphs and runs far above any history, and keeps what it read.
void TstRtfReader::boundedWhateverTheInput() {
    QFETCH(QByteArray, data);
    QFETCH(QString, first);
    const QList<TRtfParagraph> paragraphs = qvx::ReadRtf(data);
    QVERIFY2(paragraphs.size() <= qvx::RtfMaxParagraphs, qPrintable(QString::number(paragraphs.size())));
    qsizetype runs = 0;
    for (const TRtfParagraph &paragraph : paragraphs)
        runs += paragraph.size();
    QVERIFY2(runs <= qvx::RtfMaxRuns, qPrintable(QString::number(runs)));
    QVERIFY(!paragraphs.isEmpty());
    QCOMPARE(PlainText({paragraphs.first()}), first);
}

QTEST_APPLESS_MAIN(TstRtfReader)
#include "tst_rtfreader.moc"
