#include "query/QueryAnswer.h"

#include <QtTest>

class TstQueryAnswer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineBreaks_data();
    void lineBreaks();
    void limit_data();
    void limit();
    void longLines_data();
    void longLines();
    void answerEndsInsideCharacter();
};

void TstQueryAnswer::lineBreaks_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("crlf-one-chunk")      << QList<QByteArray>{"a\r\nb\r\n"} << QStringLiteral("a\nb\n");
    QTest::newRow("lf-one-chunk")        << QList<QByteArray>{"a\nb"} << QStringLiteral("a\nb");
    QTest::newRow("cr-one-chunk")        << QList<QByteArray>{"a\rb\r"} << QStringLiteral("a\nb\n");
    QTest::newRow("mixed-one-chunk")     << QList<QByteArray>{"a\r\nb\nc\rd"} << QStringLiteral("a\nb\nc\nd");
    // A CR LF cut between two chunks is still one line break.
    QTest::newRow("crlf-split")          << QList<QByteArray>{"a\r", "\nb"} << QStringLiteral("a\nb");
    // An LF after a CR that ended the previous chunk, then a second LF: two breaks.
    QTest::newRow("crlf-split-then-lf")  << QList<QByteArray>{"a\r", "\n\nb"} << QStringLiteral("a\n\nb");
    QTest::newRow("lf-cr-two-breaks")    << QList<QByteArray>{"a\n\rb"} << QStringLiteral("a\n\nb");
    QTest::newRow("cr-cr-two-breaks")    << QList<QByteArray>{"a\r", "\rb"} << QStringLiteral("a\n\nb");
    QTest::newRow("line-split")          << QList<QByteArray>{"Regis", "trar: X\r\n"} << QStringLiteral("Registrar: X\n");
    // An empty chunk between a CR and its LF does not break the pair.
    QTest::newRow("crlf-empty-between")  << QList<QByteArray>{"a\r", "", "\nb"} << QStringLiteral("a\nb");
    // Bytes as they come: one character per byte, none above 127 lost.
    QTest::newRow("bytes-latin1")        << QList<QByteArray>{"Caf\xe9 \xff"} << QStringLiteral(u"Caf\u00e9 \u00ff");
    QTest::newRow("bytes-tab-kept")      << QList<QByteArray>{"a\tb"} << QStringLiteral("a\tb");
    // UTF-8 while the answer is UTF-8, also when a character is split across chunks.
    QTest::newRow("utf8-one-chunk")      << QList<QByteArray>{"Caf\xc3\xa9 \xe2\x82\xac"} << QStringLiteral(u"Caf\u00e9 \u20ac");
    QTest::newRow("utf8-split")          << QList<QByteArray>{"Caf\xc3", "\xa9 \xe2", "\x82", "\xac!"} << QStringLiteral(u"Caf\u00e9 \u20ac!");
    QTest::newRow("utf8-four-bytes")     << QList<QByteArray>{"\xf0\x9f", "\x98\x80"} << QStringLiteral(u"\U0001F600");
    // From the first byte that is not UTF-8 on, the answer is Latin-1.
    QTest::newRow("utf8-then-latin1")    << QList<QByteArray>{"\xc3\xa9", " \xe9t\xc3\xa9"} << QStringLiteral(u"\u00e9 \u00e9t\u00c3\u00a9");
    QTest::newRow("latin1-split-lead")   << QList<QByteArray>{"Caf\xe9", " bar"} << QStringLiteral(u"Caf\u00e9 bar");
    // An overlong form and a surrogate are not UTF-8.
    QTest::newRow("overlong-is-latin1")  << QList<QByteArray>{"\xc0\xaf"} << QStringLiteral(u"\u00c0\u00af");
    QTest::newRow("surrogate-is-latin1") << QList<QByteArray>{"\xed\xa0\x80"} << QStringLiteral(u"\u00ed\u00a0\u0080");
    QTest::newRow("empty-answer")        << QList<QByteArray>{} << QString();
    // clang-format on
}

void TstQueryAnswer::lineBreaks() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, text);
    TQueryAnswer answer;
    QString shown;
    for (const QByteArray &chunk : chunks)
        shown += answer.Append(chunk);
    shown += answer.Finish();
    QCOMPARE(shown, text);
    QVERIFY(!answer.LimitReached());
}

void TstQueryAnswer::limit_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reached");

    // clang-format off
    QTest::newRow("limit-not-reached")   << 8 << QList<QByteArray>{"abc", "def"} << QStringLiteral("abcdef") << false;
    QTest::newRow("limit-exact")         << 6 << QList<QByteArray>{"abc", "def"} << QStringLiteral("abcdef") << false;
    QTest::newRow("limit-cut-in-chunk")  << 4 << QList<QByteArray>{"abc", "def"} << QStringLiteral("abcd") << true;
    // Nothing after the limit, however much more arrives.
    QTest::newRow("limit-later-dropped") << 4 << QList<QByteArray>{"abcdef", "ghi", "jkl"} << QStringLiteral("abcd") << true;
    // The limit counts the bytes of the answer, not the characters shown.
    QTest::newRow("limit-counts-bytes")  << 4 << QList<QByteArray>{"a\r\nbc"} << QStringLiteral("a\nb") << true;
    // A character that the limit cuts is shown as its bytes: nothing comes after it.
    QTest::newRow("limit-cuts-utf8")     << 4 << QList<QByteArray>{"abc\xc3\xa9"} << QStringLiteral(u"abc\u00c3") << true;
    // clang-format on
}

void TstQueryAnswer::limit() {
    QFETCH(int, limit);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, text);
    QFETCH(bool, reached);
    TQueryAnswer answer(limit);
    QString shown;
    for (const QByteArray &chunk : chunks)
        shown += answer.Append(chunk);
    QCOMPARE(shown, text);
    QCOMPARE(answer.LimitReached(), reached);
    QVERIFY(answer.Kept() <= limit);
}

void TstQueryAnswer::longLines_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("text");

    // With lines of at most 4 characters.
    // clang-format off
    QTest::newRow("line-at-max-kept")     << QList<QByteArray>{"abcd\r\nefgh"} << QStringLiteral("abcd\nefgh");
    QTest::newRow("line-over-max-broken") << QList<QByteArray>{"abcdefghij"} << QStringLiteral("abcd\nefgh\nij");
    QTest::newRow("line-across-chunks")   << QList<QByteArray>{"ab", "cdef", "g"} << QStringLiteral("abcd\nefg");
    // A line break of the answer starts the count again.
    QTest::newRow("line-count-restarts")  << QList<QByteArray>{"abc\rdefg\nhijkl"} << QStringLiteral("abc\ndefg\nhijk\nl");
    // clang-format on
}

void TstQueryAnswer::longLines() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, text);
    TQueryAnswer answer(TQueryAnswer::DefaultLimit, 4);
    QString shown;
    for (const QByteArray &chunk : chunks)
        shown += answer.Append(chunk);
    QCOMPARE(shown, text);
}

// The answer ends inside a character: its bytes are shown, not lost.
void TstQueryAnswer::answerEndsInsideCharacter() {
    TQueryAnswer answer;
    QCOMPARE(answer.Append("ok \xe2\x82"), QStringLiteral("ok "));
    QCOMPARE(answer.Finish(), QStringLiteral(u"\u00e2\u0082"));
    QCOMPARE(answer.Finish(), QString());
}

QTEST_APPLESS_MAIN(TstQueryAnswer)
#include "tst_queryanswer.moc"
