#include "time/SystemClock.h"
#include "time/TimeProtocol.h"
#include "time/TimeQueries.h"
#include "time/TimeTexts.h"
#include "time/Timeservlist.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

// The Time protocol's decoding, the texts of the Time tool, its time-out rule,
// the built-in server list and the real clock-setting seam.

namespace {

// Whether this process may set the clock (CAP_SYS_TIME, bit 25, effective).
bool MaySetClock() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return true; // unknown: assume the worst
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> 25) & 1;
    return true;
}

// Run as `tst_timeprotocol --set-clock-probe`: sets the clock through the real
// seam to the time it reads, and prints the outcome. It refuses to when the
// process holds the right to set the clock, so that no test ever moves it.
int SetClockProbe() {
    if (MaySetClock()) {
        std::printf("refused: CAP_SYS_TIME is effective\n");
        return 3;
    }
    const int error = qvx::SetRealtimeClock(qvx::RealtimeNowNs());
    std::printf("errno=%d\n", error);
    return 0;
}

QString UtcText(TDateTime value) {
    return DateTimeToQDateTime(value, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

bool IsHostName(const QString &name) {
    if (name.size() > 253 || !name.contains(QLatin1Char('.')))
        return false;
    static const QRegularExpression label(QStringLiteral("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?$"));
    bool allNumeric = true;
    for (const QString &part : name.split(QLatin1Char('.'))) {
        if (!label.match(part).hasMatch())
            return false;
        bool number = false;
        part.toInt(&number);
        allNumeric = allNumeric && number;
    }
    return !allNumeric;
}

} // namespace

class TstTimeProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void dateTimeText_data();
    void dateTimeText();
    void differenceText_data();
    void differenceText();
    void timeoutText_data();
    void timeoutText();
    void dayTimeText_data();
    void dayTimeText();
    void serverList();
    void realSeamWithoutTheRightFails();
};

void TstTimeProtocol::decode_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("utc");

    // clang-format off
    // The protocol's own example: 2001-06-01 is day 37043 exactly.
    QTest::newRow("rfc-2001-06-01")     << QByteArray::fromHex("BEC15980") << true << qint64(3200342400)
                                        << QStringLiteral("2001-06-01 00:00:00.000");
    // Values below 2^31 lie after the 32-bit wrap of 2036-02-07 06:28:16 UTC.
    QTest::newRow("wrap-zero")          << QByteArray::fromHex("00000000") << true << qint64(4294967296)
                                        << QStringLiteral("2036-02-07 06:28:16.000");
    QTest::newRow("wrap-one")           << QByteArray::fromHex("00000001") << true << qint64(4294967297)
                                        << QStringLiteral("2036-02-07 06:28:17.000");
    QTest::newRow("wrap-2040")          << QByteArray::fromHex("0754FD00") << true << qint64(4417977600)
                                        << QStringLiteral("2040-01-01 00:00:00.000");
    QTest::newRow("wrap-last-2104")     << QByteArray::fromHex("7FFFFFFF") << true << qint64(6442450943)
                                        << QStringLiteral("2104-02-26 09:42:23.000");
    // 2^31 is the first value before the wrap, 2^32 - 1 the last.
    QTest::newRow("half-1968")          << QByteArray::fromHex("80000000") << true << qint64(2147483648)
                                        << QStringLiteral("1968-01-20 03:14:08.000");
    QTest::newRow("max-2036")           << QByteArray::fromHex("FFFFFFFF") << true << qint64(4294967295)
                                        << QStringLiteral("2036-02-07 06:28:15.000");
    // Bytes after the fourth are not part of the answer.
    QTest::newRow("long-six-bytes")     << QByteArray::fromHex("BEC15980 0102") << true << qint64(3200342400)
                                        << QStringLiteral("2001-06-01 00:00:00.000");
    // Must fail: fewer than four bytes are no answer.
    QTest::newRow("short-three-bytes")  << QByteArray::fromHex("BEC159") << false << qint64(0) << QString();
    QTest::newRow("short-empty")        << QByteArray() << false << qint64(0) << QString();
    // clang-format on
}

void TstTimeProtocol::decode() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, decoded);
    QFETCH(qint64, seconds);
    QFETCH(QString, utc);

    const std::optional<qint64> got = DecodeTimeAnswer(answer);
    QCOMPARE(got.has_value(), decoded);
    if (!decoded)
        return;
    QCOMPARE(*got, seconds);
    const TDateTime dateTime = TimeSecondsToDateTime(*got);
    QCOMPARE(UtcText(dateTime), utc);
    QCOMPARE(DateTimeToUnixMs(dateTime), (seconds - SecondsFrom1900To1970) * 1000);
    if (seconds == 3200342400)
        QCOMPARE(dateTime, 37043.0);
}

void TstTimeProtocol::dateTimeText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<QString>("text");

    // clang-format off
    // Two-digit years of a locale's short date are widened: 2040 is not 1940.
    QTest::newRow("en-us-2040")   << "en_US" << "2040-01-01T00:00:00" << "1/1/2040 12:00:00\u202FAM";
    QTest::newRow("en-us-2024")   << "en_US" << "2024-03-01T12:00:02" << "3/1/2024 12:00:02\u202FPM";
    QTest::newRow("de-de-2104")   << "de_DE" << "2104-02-26T09:42:23" << "26.02.2104 09:42:23";
    QTest::newRow("en-gb-1968")   << "en_GB" << "1968-01-20T03:14:08" << "20/01/1968 03:14:08";
    // clang-format on
}

void TstTimeProtocol::dateTimeText() {
    QFETCH(QString, locale);
    QFETCH(QString, utc);
    QFETCH(QString, text);
    const TDateTime value = QDateTimeToDateTime(QDateTime::fromString(utc, Qt::ISODate));
    const QString got = TimeDateTimeText(value, QLocale(locale));
    // The AM / PM separator differs between CLDR versions; the rest must not.
    QCOMPARE(QString(got).replace(QChar(0x202F), QLatin1Char(' ')),
             QString(text).replace(QChar(0x202F), QLatin1Char(' ')));
}

void TstTimeProtocol::differenceText_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");

    QTest::newRow("plus-two-seconds") << qint64(2000) << " 2 Seconds";
    // The helper's plural rule: every number but 1 takes the "s".
    QTest::newRow("minus-one-second") << qint64(-1000) << " -1 Seconds";
    QTest::newRow("half-a-second") << qint64(500) << " 500 Milliseconds";
    QTest::newRow("zero") << qint64(0) << "";
    QTest::newRow("minus-mixed") << qint64(-1500) << " -1 Seconds -500 Milliseconds";
    QTest::newRow("every-unit") << qint64(694861001)
                                << " 1 Week 1 Day 1 Hour 1 Minute 1 Second 1 Millisecond";
    // 2040 against a clock of 2024: the text still reads right.
    QTest::newRow("years") << qint64(499478400000) << " 825 Weeks 6 Days";
}

void TstTimeProtocol::differenceText() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(TimeDifferenceText(ms), text);
}

void TstTimeProtocol::timeoutText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms");

    // clang-format off
    QTest::newRow("default")     << "4000"        << 4000;
    QTest::newRow("least")       << "1"           << 1;
    QTest::newRow("most")        << "600000"      << 600000;
    QTest::newRow("blanks")      << " 250 "       << 250;
    // Must fail (ms 0): out of range, or not a whole number.
    QTest::newRow("zero")        << "0"           << 0;
    QTest::newRow("above")       << "600001"      << 0;
    QTest::newRow("huge")        << "99999999999" << 0;
    QTest::newRow("empty")       << ""            << 0;
    QTest::newRow("negative")    << "-5"          << 0;
    QTest::newRow("plus-sign")   << "+5"          << 0;
    QTest::newRow("fraction")    << "4.5"         << 0;
    QTest::newRow("word")        << "abc"         << 0;
    // clang-format on
}

void TstTimeProtocol::timeoutText() {
    QFETCH(QString, text);
    QFETCH(int, ms);
    int got = 0;
    QCOMPARE(TTimeQueries::TimeoutFromText(text, &got), ms != 0);
    QCOMPARE(got, ms);
    QCOMPARE(TTimeQueries::TimeoutErrorText(),
             QStringLiteral("Error : Timeout (ms) must be a whole number from 1 to 600000"));
}

void TstTimeProtocol::dayTimeText_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("text");

    QTest::newRow("line") << QByteArray("Fri Mar  1 12:00:00 2024\r\n") << "Fri Mar  1 12:00:00 2024\r\n";
    QTest::newRow("zero-ends-it") << QByteArray("12:00\0garbage", 13) << "12:00";
    QTest::newRow("empty") << QByteArray() << "";
}

void TstTimeProtocol::dayTimeText() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, text);
    QCOMPARE(DayTimeText(answer), text);
}

void TstTimeProtocol::serverList() {
    const QStringList &servers = Timeservlist::TimeServers();
    QCOMPARE(servers.size(), 66);
    QCOMPARE(Timeservlist::TimeServerCount, 66);
    QSet<QString> seen;
    for (const QString &server : servers)
        seen.insert(server.toLower());
    QCOMPARE(seen.size(), servers.size());
    in_addr address{};
    QVERIFY2(inet_pton(AF_INET, servers.first().toLatin1().constData(), &address) == 1,
             qPrintable(servers.first()));
    for (qsizetype i = 1; i < servers.size(); ++i)
        QVERIFY2(IsHostName(servers.at(i)), qPrintable(servers.at(i)));
}

void TstTimeProtocol::realSeamWithoutTheRightFails() {
    // The real seam, in a process that cannot set the clock, aiming at the
    // time it reads: the system refuses with EPERM.
    QProcess probe;
    const QString self = QCoreApplication::applicationFilePath();
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("setpriv (util-linux) is needed to drop CAP_SYS_TIME");
            QSKIP("setpriv (util-linux) is needed to drop CAP_SYS_TIME");
        }
        probe.start(setpriv,
                    {QStringLiteral("--inh-caps=-sys_time"), QStringLiteral("--bounding-set=-sys_time"), self,
                     QStringLiteral("--set-clock-probe")});
    } else {
        probe.start(self, {QStringLiteral("--set-clock-probe")});
    }
    QVERIFY(probe.waitForFinished(10000));
    const QString output = QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(output, QStringLiteral("errno=%1").arg(EPERM));
}

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], "--set-clock-probe") == 0)
        return SetClockProbe();
    QCoreApplication app(argc, argv);
    TstTimeProtocol test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timeprotocol.moc"
