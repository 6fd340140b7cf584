#include "core/PrefUserStore.h"
#include "core/SysHelpers.h"

#include <QtTest>

namespace {

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

constexpr double Ms = 1.0 / 86400000.0;

} // namespace

class TstSysHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void windowsVersion_data();
    void windowsVersion();
    void productType_data();
    void productType();
    void thisSystemIsItsOwnNtVersion_data();
    void thisSystemIsItsOwnNtVersion();

    void localDnsServer_data();
    void localDnsServer();

    void localTime_data();
    void localTime();
    void localTimeFromSystemZone_data();
    void localTimeFromSystemZone();

    void durationText_data();
    void durationText();

    void incrementText_data();
    void incrementText();

    void dateTimeConversion_data();
    void dateTimeConversion();

    void rawStringOfUserStore_data();
    void rawStringOfUserStore();
};

void TstSysHelpers::cleanup() {
    qvx::SetResolverConfigPath(QString());
    qvx::SetOsReleasePath(QString());
    qvx::SetTimeZoneSource(nullptr);
}

void TstSysHelpers::windowsVersion_data() {
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("servicePack");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("text");
    const int p9x = TOsVersionInfo::Platform9x, pnt = TOsVersionInfo::PlatformNT,
              other = TOsVersionInfo::PlatformOther;
    // clang-format off
    QTest::newRow("9x-95")            << p9x << 4 << 0  << ""  << 0 << int(wvWin95)     << "Windows 95";
    QTest::newRow("9x-95-osr2")       << p9x << 4 << 0  << "B" << 0 << int(wvWin95OSR2) << "Windows 95 OSR2";
    QTest::newRow("9x-98")            << p9x << 4 << 10 << ""  << 0 << int(wvWin98)     << "Windows 98";
    QTest::newRow("9x-98-se")         << p9x << 4 << 10 << "A" << 0 << int(wvWin98SE)   << "Windows 98 SE";
    QTest::newRow("9x-other-minor")   << p9x << 4 << 90 << ""  << 0 << int(wvUnknown9x) << "Unknown 9x Version";
    QTest::newRow("nt-3")             << pnt << 3 << 51 << "Service Pack 5" << int(ptServer)
                                      << int(wvWinNT3) << "Windows NT3 Server Service Pack 5";
    QTest::newRow("nt-4-workstation") << pnt << 4 << 0  << "Service Pack 6" << int(ptWorkStation)
                                      << int(wvWinNT4) << "Windows NT4 WorkStation Service Pack 6";
    QTest::newRow("nt-5-later-minor") << pnt << 5 << 1  << "" << int(ptAdvancedServer)
                                      << int(wvWin2000) << "Windows 2000 AdvancedServer ";
    QTest::newRow("nt-6-unknown")     << pnt << 6 << 0  << "" << int(ptUnknown)
                                      << int(wvUnknownNT) << "Unknown NT Version Unknown ";
    QTest::newRow("other-platform")   << other << 5 << 0 << "" << 0 << int(wvUnknown9x) << "Unknown 9x Version";
    // clang-format on
}

void TstSysHelpers::windowsVersion() {
    QFETCH(int, platform);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, servicePack);
    QFETCH(int, product);
    QFETCH(int, version);
    QFETCH(QString, text);
    TOsVersionInfo info;
    info.platform = TOsVersionInfo::Platform(platform);
    info.major = major;
    info.minor = minor;
    info.servicePack = servicePack;
    QCOMPARE(int(WindowsVersionOf(info)), version);
    QCOMPARE(WindowsVersionStrOf(info, TNtProductType(product)), text);
}

void TstSysHelpers::productType_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("product");
    // clang-format off
    QTest::newRow("product-workstation")      << "WinNT"    << int(ptWorkStation);
    QTest::newRow("product-case-ignored")     << "winnt"    << int(ptWorkStation);
    QTest::newRow("product-server")           << "ServerNT" << int(ptServer);
    QTest::newRow("product-advanced-server")  << "LANMANNT" << int(ptAdvancedServer);
    QTest::newRow("product-empty")            << ""         << int(ptUnknown);
    QTest::newRow("product-other")            << "Terminal" << int(ptUnknown);
    // clang-format on
}

void TstSysHelpers::productType() {
    QFETCH(QString, stored);
    QFETCH(int, product);
    QCOMPARE(int(NtProductTypeOf(stored)), product);
}

// This system answers in the multi-user family's shape: NT, a version of its own,
// its name from os-release, its kind from the variant, its kernel release last.
void TstSysHelpers::thisSystemIsItsOwnNtVersion_data() {
    QTest::addColumn<QByteArray>("osRelease");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("product");
    // clang-format off
    QTest::newRow("os-pretty-name")
        << QByteArray("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n")
        << "Debian GNU/Linux 12 (bookworm)" << int(ptWorkStation);
    QTest::newRow("os-server-variant")
        << QByteArray("NAME=Fedora\nVERSION=\"39 (Server Edition)\"\nVARIANT_ID=server\n")
        << "Fedora 39 (Server Edition)" << int(ptServer);
    QTest::newRow("os-single-quotes")
        << QByteArray("PRETTY_NAME='Some OS 1'\n")
        << "Some OS 1" << int(ptWorkStation);
    QTest::newRow("os-name-prefix-not-confused")
        << QByteArray("PRETTY_NAMES=wrong\nPRETTY_NAME=Right\n")
        << "Right" << int(ptWorkStation);
    // clang-format on
}

void TstSysHelpers::thisSystemIsItsOwnNtVersion() {
    QFETCH(QByteArray, osRelease);
    QFETCH(QString, name);
    QFETCH(int, product);
    QTemporaryDir dir;
    qvx::SetOsReleasePath(WriteFile(dir, QStringLiteral("os-release"), osRelease));
    QVERIFY(IsWindowsNT());
    QCOMPARE(int(GetWindowsVersion()), int(wvUnknownNT));
    QCOMPARE(int(NtProductType()), product);
    const QString text = GetWindowsVersionStr();
    const QString kind = product == ptServer ? QStringLiteral(" Server ") : QStringLiteral(" WorkStation ");
    QVERIFY2(text.startsWith(name + kind), qPrintable(text));
    QVERIFY2(!text.endsWith(QLatin1Char(' ')), qPrintable(text)); // the kernel release follows
}

void TstSysHelpers::localDnsServer_data() {
    QTest::addColumn<QByteArray>("resolvConf");
    QTest::addColumn<QString>("server");
    // clang-format off
    QTest::newRow("resolv-first-of-two")
        << QByteArray("nameserver 192.0.2.53\nnameserver 198.51.100.53\n") << "192.0.2.53";
    QTest::newRow("resolv-after-comments-and-search")
        << QByteArray("# generated\n; note\nsearch example.test\noptions ndots:1\nnameserver 203.0.113.9\n")
        << "203.0.113.9";
    QTest::newRow("resolv-commented-out-skipped")
        << QByteArray("#nameserver 192.0.2.1\nnameserver 192.0.2.2 # the local one\n") << "192.0.2.2";
    QTest::newRow("resolv-tabs-and-blanks")
        << QByteArray("  nameserver\t\t192.0.2.3  \r\n") << "192.0.2.3";
    QTest::newRow("resolv-ipv6")
        << QByteArray("nameserver ::1\n") << "::1";
    QTest::newRow("resolv-keyword-without-address")
        << QByteArray("nameserver\nnameserver 192.0.2.4\n") << "192.0.2.4";
    QTest::newRow("resolv-none")
        << QByteArray("search example.test\n") << "";
    QTest::newRow("resolv-empty-file")
        << QByteArray() << "";
    QTest::newRow("resolv-binary-garbage")
        << QByteArray("\x00\xff\xfe\nnameserver", 15) << "";
    // clang-format on
}

void TstSysHelpers::localDnsServer() {
    QFETCH(QByteArray, resolvConf);
    QFETCH(QString, server);
    QTemporaryDir dir;
    qvx::SetResolverConfigPath(WriteFile(dir, QStringLiteral("resolv.conf"), resolvConf));
    QCOMPARE(GetLocalDNSServer(), server);
    qvx::SetResolverConfigPath(dir.filePath(QStringLiteral("missing.conf")));
    QCOMPARE(GetLocalDNSServer(), QString());
}

void TstSysHelpers::localTime_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bias");
    QTest::addColumn<int>("daylightBias");
    QTest::addColumn<int>("addedMinutes");
    // clang-format off
    QTest::newRow("zone-east-standard")       << int(TTimeZoneState::Standard) << -60 << 0   << 60;
    QTest::newRow("zone-east-daylight")       << int(TTimeZoneState::Daylight) << -60 << -60 << 120;
    QTest::newRow("zone-west-standard")       << int(TTimeZoneState::Standard) << 300 << -60 << -300;
    QTest::newRow("zone-west-daylight")       << int(TTimeZoneState::Daylight) << 300 << -60 << -240;
    QTest::newRow("zone-half-hour")           << int(TTimeZoneState::Standard) << -330 << 0  << 330;
    QTest::newRow("zone-unknown-unchanged")   << int(TTimeZoneState::Unknown)  << -60 << -60 << 0;
    // clang-format on
}

void TstSysHelpers::localTime() {
    QFETCH(int, mode);
    QFETCH(int, bias);
    QFETCH(int, daylightBias);
    QFETCH(int, addedMinutes);
    TTimeZoneState zone;
    zone.mode = TTimeZoneState::Mode(mode);
    zone.bias = bias;
    zone.daylightBias = daylightBias;
    qvx::SetTimeZoneSource([zone](TDateTime) { return zone; });
    const QDateTime utc(QDate(2024, 1, 15), QTime(10, 0), Qt::UTC);
    const TDateTime local = LocalDateTimeToDateTime(QDateTimeToDateTime(utc));
    QCOMPARE(DateTimeToQDateTime(local, Qt::UTC), utc.addSecs(addedMinutes * 60));
}

// The real zone rules: the offset in force at the instant converted.
void TstSysHelpers::localTimeFromSystemZone_data() {
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<int>("addedMinutes");
    // clang-format off
    QTest::newRow("system-paris-winter") << QByteArray("Europe/Paris")
        << QDateTime(QDate(2024, 1, 15), QTime(10, 0), Qt::UTC) << 60;
    QTest::newRow("system-paris-summer") << QByteArray("Europe/Paris")
        << QDateTime(QDate(2024, 7, 15), QTime(10, 0), Qt::UTC) << 120;
    QTest::newRow("system-new-york-summer") << QByteArray("America/New_York")
        << QDateTime(QDate(2024, 7, 15), QTime(10, 0), Qt::UTC) << -240;
    QTest::newRow("system-utc") << QByteArray("UTC")
        << QDateTime(QDate(2024, 7, 15), QTime(10, 0), Qt::UTC) << 0;
    // clang-format on
}

void TstSysHelpers::localTimeFromSystemZone() {
    QFETCH(QByteArray, tz);
    QFETCH(QDateTime, utc);
    QFETCH(int, addedMinutes);
    if (!QTimeZone(tz).isValid())
        QSKIP("the time-zone database has no such zone here");
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", tz);
    const TDateTime local = LocalDateTimeToDateTime(QDateTimeToDateTime(utc));
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    QCOMPARE(DateTimeToQDateTime(local, Qt::UTC), utc.addSecs(addedMinutes * 60));
}

void TstSysHelpers::durationText_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<bool>("longNames");
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("text");
    const double s = 1.0 / 86400.0;
    // clang-format off
    QTest::newRow("en-long-90s")            << 90 * s          << true  << false << " 1 Minute 30 Seconds";
    QTest::newRow("en-long-zero-empty")     << 0.0             << true  << false << "";
    QTest::newRow("en-long-day-and-ms")     << 1.0 + Ms        << true  << false << " 1 Day 1 Millisecond";
    QTest::newRow("en-long-all-units")      << 15.0 + (3 * 3600 + 4 * 60 + 5) * s + 6 * Ms
                                            << true << false << " 2 Weeks 1 Day 3 Hours 4 Minutes 5 Seconds 6 Milliseconds";
    QTest::newRow("en-short-all-units")     << 15.0 + (3 * 3600 + 4 * 60 + 5) * s + 6 * Ms
                                            << false << false << " 2 W 1 D 3 H 4 Min 5 S 6 Ms";
    QTest::newRow("fr-long-all-units")      << 8.0 + (2 * 3600 + 60 + 1) * s + 2 * Ms
                                            << true << true << " 1 Semaine 1 Jour 2 Heures 1 Minute 1 Seconde 2 Milisecondes";
    QTest::newRow("fr-short-all-units")     << 8.0 + (2 * 3600 + 60 + 1) * s + 2 * Ms
                                            << false << true << " 1 Sem 1 J 2 H 1 Min 1 S 2 Ms";
    QTest::newRow("en-short-no-plural")     << 2.0             << false << false << " 2 D";
    QTest::newRow("en-long-one-week")       << 7.0             << true  << false << " 1 Week";
    // Truncated toward zero: 1.9 ms is 1 ms.
    QTest::newRow("en-long-truncates")      << 1.9 * Ms        << true  << false << " 1 Millisecond";
    QTest::newRow("en-long-below-ms-empty") << 0.4 * Ms        << true  << false << "";
    // Negative differences keep the sign on every piece.
    QTest::newRow("en-long-negative")       << -90 * s         << true  << false << " -1 Minutes -30 Seconds";
    // clang-format on
}

void TstSysHelpers::durationText() {
    QFETCH(double, days);
    QFETCH(bool, longNames);
    QFETCH(bool, french);
    QFETCH(QString, text);
    QCOMPARE(DateTimeToTime(days, longNames, french), text);
}

void TstSysHelpers::incrementText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // null: a conversion error
    // clang-format off
    QTest::newRow("inc-zero")           << "0"           << "1";
    QTest::newRow("inc-count")          << "41"          << "42";
    QTest::newRow("inc-negative")       << "-1"          << "0";
    QTest::newRow("inc-blanks")         << " 7 "         << "8";
    QTest::newRow("inc-past-32-bits")   << "2147483647"  << "2147483648";
    QTest::newRow("inc-not-a-number")   << "abc"         << QString();
    QTest::newRow("inc-empty")          << ""            << QString();
    QTest::newRow("inc-trailing-text")  << "12ms"        << QString();
    QTest::newRow("inc-64-bit-end")     << "9223372036854775807" << QString();
    // clang-format on
}

void TstSysHelpers::incrementText() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString before = text;
    if (expected.isNull()) {
        QVERIFY_THROWS_EXCEPTION(TConversionError, INCstr(text));
        QCOMPARE(text, before);
    } else {
        INCstr(text);
        QCOMPARE(text, expected);
    }
}

void TstSysHelpers::dateTimeConversion_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QDateTime>("dateTime");
    // clang-format off
    QTest::newRow("dt-epoch")           << 0.0     << QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    QTest::newRow("dt-noon-next-day")   << 1.5     << QDateTime(QDate(1899, 12, 31), QTime(12, 0), Qt::UTC);
    QTest::newRow("dt-before-epoch")    << -1.25   << QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
    QTest::newRow("dt-2000")            << 36526.0 << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("dt-millisecond")     << 45000.0 + (3600000.0 + 1) * Ms
                                        << QDateTime(QDate(2023, 3, 15), QTime(1, 0, 0, 1), Qt::UTC);
    // clang-format on
}

void TstSysHelpers::dateTimeConversion() {
    QFETCH(double, value);
    QFETCH(QDateTime, dateTime);
    QCOMPARE(DateTimeToQDateTime(value, Qt::UTC), dateTime);
    QVERIFY(qAbs(QDateTimeToDateTime(dateTime) - value) < Ms / 10);
    QVERIFY(!DateTimeToQDateTime(qInf()).isValid());
}

void TstSysHelpers::rawStringOfUserStore_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("user-string")            << "Software\\Corvalent\\QVX\\DNS Cache" << "LocalDNS"   << "192.0.2.53";
    QTest::newRow("user-case-ignored")      << "\\SOFTWARE\\corvalent\\qvx\\dns cache" << "localdns" << "192.0.2.53";
    QTest::newRow("user-cut-at-nul")        << "Software\\Corvalent\\QVX\\DNS Cache" << "WithNul"    << "abc";
    QTest::newRow("user-number-not-string") << "Software\\Corvalent\\QVX\\Options"   << "Count"      << "";
    QTest::newRow("user-missing-value")     << "Software\\Corvalent\\QVX\\Options"   << "Nothing"    << "";
    QTest::newRow("user-missing-key")       << "Software\\Corvalent\\QVX\\Nope"      << "LocalDNS"   << "";
    QTest::newRow("user-no-company")        << "Software\\Solo\\Main"                << "Text"       << "solo";
    QTest::newRow("user-not-software")      << "System\\Corvalent\\QVX"              << "Text"       << "";
    // clang-format on
}

void TstSysHelpers::rawStringOfUserStore() {
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QDir(dir.path()).mkpath(QStringLiteral("Corvalent"));
    WriteFile(dir, QStringLiteral("Corvalent/QVX.store"),
              "[Software\\Corvalent\\QVX\\DNS Cache]\n"
              "\"LocalDNS\"=string:\"192.0.2.53\"\n"
              "\"WithNul\"=string:\"abc\\0def\"\n"
              "[Software\\Corvalent\\QVX\\Options]\n"
              "\"Count\"=number:15\n");
    WriteFile(dir, QStringLiteral("Solo.store"), "[Software\\Solo\\Main]\n\"Text\"=string:\"solo\"\n");
    const QString got = GetStringUni(key, name, HKEY_CURRENT_USER);
    if (savedXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedXdg);
    QCOMPARE(got, expected);
}

QTEST_APPLESS_MAIN(TstSysHelpers)
#include "tst_syshelpers.moc"
