#include "core/SysHelpers.h"

#include "core/PrefUserStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <sys/utsname.h>

#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr qint64 MsPerDay = 86400000;
const QDate DateTimeEpoch(1899, 12, 30);

// The seams; set by tests before use, read under the lock so that the text
// helpers stay safe on workers.
std::mutex g_seamMutex;
QString g_resolverConfigPath;
QString g_osReleasePath;
qvx::TimeZoneSource g_timeZoneSource;

QString ResolverConfigPath() {
    std::lock_guard lock(g_seamMutex);
    return g_resolverConfigPath.isEmpty() ? QStringLiteral("/etc/resolv.conf") : g_resolverConfigPath;
}

QByteArray ReadSmall(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(1024 * 1024);
}

QByteArray OsRelease() {
    QString path;
    {
        std::lock_guard lock(g_seamMutex);
        path = g_osReleasePath;
    }
    if (!path.isEmpty())
        return ReadSmall(path);
    QByteArray data = ReadSmall(QStringLiteral("/etc/os-release"));
    return data.isEmpty() ? ReadSmall(QStringLiteral("/usr/lib/os-release")) : data;
}

// One variable of an os-release file: VAR=value, the value possibly quoted.
QString OsReleaseField(const QByteArray &data, QLatin1String field) {
    const QString text = QString::fromUtf8(data);
    for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = raw.trimmed();
        if (!line.startsWith(field) || line.mid(field.size()).indexOf(QLatin1Char('=')) != 0)
            continue;
        QStringView value = line.mid(field.size() + 1).trimmed();
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        QString out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            out += value.at(i);
        }
        return out;
    }
    return QString();
}

QString CutAtNul(const QString &text) {
    const qsizetype nul = text.indexOf(QChar(ushort(0)));
    return nul < 0 ? text : text.left(nul);
}

// Key names ignore case, file names do not: the entry of `dir` named `name`
// in any case, the exact spelling first.
QString EntryIgnoringCase(const QString &dir, const QString &name) {
    const QString exact = dir + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (QString::compare(entry, name, Qt::CaseInsensitive) == 0)
            return dir + QLatin1Char('/') + entry;
    }
    return exact;
}

QString StoreFileIgnoringCase(const QString &company, const QString &program) {
    // The spelling of the path the store itself would use, resolved a part at a time.
    const QString wanted = qvx::UserStoreFilePath(company, program);
    const QString base = qvx::UserConfigDir();
    const QStringList parts = wanted.mid(base.size() + 1).split(QLatin1Char('/'));
    QString path = base;
    for (const QString &part : parts)
        path = EntryIgnoringCase(path, part);
    return path;
}

QString UserStoreString(const QString &key, const QString &name) {
    const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 2 ||
        QString::compare(parts.at(0), QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return QString();
    // "Software\<company>\<program>..." lives in <company>/<program>.store,
    // "Software\<program>..." in <program>.store.
    QStringList files;
    if (parts.size() >= 3)
        files << StoreFileIgnoringCase(parts.at(1), parts.at(2));
    files << StoreFileIgnoringCase(QString(), parts.at(1));
    const QString fullKey = parts.join(QLatin1Char('\\'));
    for (const QString &file : std::as_const(files)) {
        TPrefStoreData data;
        if (!data.Load(file))
            continue;
        const TPrefStoreData::Value *v = data.Find(fullKey, name);
        if (v)
            return v->kind == TPrefStoreData::Kind::String ? CutAtNul(v->text) : QString();
    }
    return QString();
}

QString MachineString(const QString &key, const QString &name) {
    const QString path = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
    if (QString::compare(path, QLatin1String("System\\CurrentControlSet\\Control\\ProductOptions"),
                         Qt::CaseInsensitive) == 0 &&
        QString::compare(name, QLatin1String("ProductType"), Qt::CaseInsensitive) == 0) {
        const QString variant = OsReleaseField(OsRelease(), QLatin1String("VARIANT_ID"));
        return variant.contains(QLatin1String("server"), Qt::CaseInsensitive) ? QStringLiteral("ServerNT")
                                                                              : QStringLiteral("WinNT");
    }
    return QString();
}

} // namespace

TDateTime QDateTimeToDateTime(const QDateTime &dt) {
    if (!dt.isValid())
        return 0;
    const double days = double(DateTimeEpoch.daysTo(dt.date()));
    const double fraction = double(dt.time().msecsSinceStartOfDay()) / double(MsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec) {
    // About 270000 years either way: beyond that no calendar date is meant.
    if (!std::isfinite(value) || std::fabs(value) > 1e8)
        return QDateTime();
    const double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * double(MsPerDay));
    qint64 day = qint64(whole);
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        ++day;
    }
    return QDateTime(DateTimeEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)), timeSpec);
}

TWindowsVersion WindowsVersionOf(const TOsVersionInfo &info) {
    switch (info.platform) {
    case TOsVersionInfo::Platform9x:
        if (info.minor == 0)
            return info.servicePack == QLatin1String("B") ? wvWin95OSR2 : wvWin95;
        if (info.minor == 10)
            return info.servicePack == QLatin1String("A") ? wvWin98SE : wvWin98;
        return wvUnknown9x;
    case TOsVersionInfo::PlatformNT:
        switch (info.major) {
        case 3:
            return wvWinNT3;
        case 4:
            return wvWinNT4;
        case 5:
            return wvWin2000;
        default:
            return wvUnknownNT;
        }
    case TOsVersionInfo::PlatformOther:
        break;
    }
    return wvUnknown9x;
}

TNtProductType NtProductTypeOf(const QString &productType) {
    if (QString::compare(productType, QLatin1String("WinNT"), Qt::CaseInsensitive) == 0)
        return ptWorkStation;
    if (QString::compare(productType, QLatin1String("ServerNT"), Qt::CaseInsensitive) == 0)
        return ptServer;
    if (QString::compare(productType, QLatin1String("LanmanNT"), Qt::CaseInsensitive) == 0)
        return ptAdvancedServer;
    return ptUnknown;
}

QString WindowsVersionStrOf(const TOsVersionInfo &info, TNtProductType product) {
    static const char *const names[] = {"Unknown 9x Version", "Windows 95",    "Windows 95 OSR2",
                                        "Windows 98",         "Windows 98 SE", "Unknown NT Version",
                                        "Windows NT3",        "Windows NT4",   "Windows 2000"};
    static const char *const products[] = {" Unknown", " WorkStation", " Server", " AdvancedServer"};
    const TWindowsVersion version = WindowsVersionOf(info);
    QString text = info.systemName.isEmpty() ? QString::fromLatin1(names[version]) : info.systemName;
    if (version >= wvUnknownNT)
        text += QLatin1String(products[product]) + QLatin1Char(' ') + info.servicePack.trimmed();
    return text;
}

QString GetStringUni(const QString &key, const QString &name, TRootKey root) {
    return root == HKEY_CURRENT_USER ? UserStoreString(key, name) : MachineString(key, name);
}

QString GetLocalDNSServer() {
    const QString text = QString::fromUtf8(ReadSmall(ResolverConfigPath()));
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString line = raw;
        const qsizetype comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            line.truncate(comment);
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            line.truncate(semicolon);
        const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 2 && words.at(0) == QLatin1String("nameserver"))
            return words.at(1);
    }
    return QString();
}

bool IsWindowsNT() {
    return qvx::SystemVersionInfo().platform == TOsVersionInfo::PlatformNT;
}

TWindowsVersion GetWindowsVersion() {
    return WindowsVersionOf(qvx::SystemVersionInfo());
}

TNtProductType NtProductType() {
    return NtProductTypeOf(GetStringUni(QStringLiteral("System\\CurrentControlSet\\Control\\ProductOptions"),
                                        QStringLiteral("ProductType"), HKEY_LOCAL_MACHINE));
}

QString GetWindowsVersionStr() {
    return WindowsVersionStrOf(qvx::SystemVersionInfo(), NtProductType());
}

TDateTime LocalDateTimeFrom(TDateTime utc, const TTimeZoneState &zone) {
    switch (zone.mode) {
    case TTimeZoneState::Standard:
        return utc - double(zone.bias) / 1440.0;
    case TTimeZoneState::Daylight:
        return utc - double(zone.bias + zone.daylightBias) / 1440.0;
    case TTimeZoneState::Unknown:
        break;
    }
    return utc;
}

TDateTime LocalDateTimeToDateTime(TDateTime utc) {
    return LocalDateTimeFrom(utc, qvx::TimeZoneStateAt(utc));
}

namespace qvx {

TTimeZoneState TimeZoneStateAt(TDateTime utc) {
    TimeZoneSource source;
    {
        std::lock_guard lock(g_seamMutex);
        source = g_timeZoneSource;
    }
    return source ? source(utc) : SystemTimeZoneState(utc);
}

} // namespace qvx

QString DateTimeToTime(TDateTime duration, bool longNames, bool french) {
    static const char *const units[2][2][6] = {
        {{"W", "D", "H", "Min", "S", "Ms"}, {"Week", "Day", "Hour", "Minute", "Second", "Millisecond"}},
        {{"Sem", "J", "H", "Min", "S", "Ms"},
         {"Semaine", "Jour", "Heure", "Minute", "Seconde", "Miliseconde"}}};
    if (!std::isfinite(duration))
        return QString();
    // Whole milliseconds, truncated toward zero like each step of the spelled-out
    // division; the small allowance keeps a value such as one day and one
    // millisecond, not exact in binary, from losing its last millisecond.
    const double ms = std::fabs(duration) * double(MsPerDay);
    if (ms >= 9.0e15)
        return QString();
    qint64 rest = qint64(std::floor(ms + 1e-6 + ms * 1e-12));
    const qint64 sign = duration < 0 ? -1 : 1;
    static const qint64 sizes[6] = {7 * MsPerDay, MsPerDay, 3600000, 60000, 1000, 1};
    QString out;
    for (int i = 0; i < 6; ++i) {
        const qint64 n = rest / sizes[i];
        rest -= n * sizes[i];
        if (n == 0)
            continue;
        out += QLatin1Char(' ') + QString::number(sign * n) + QLatin1Char(' ') +
               QLatin1String(units[french ? 1 : 0][longNames ? 1 : 0][i]);
        if (longNames && sign * n != 1)
            out += QLatin1Char('s');
    }
    return out;
}

TConversionError::TConversionError(const QString &text)
    : std::runtime_error(QStringLiteral("\"%1\" is not a valid number").arg(text).toStdString()) {}

void INCstr(QString &text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (!ok || n == std::numeric_limits<qlonglong>::max())
        throw TConversionError(text);
    text = QString::number(n + 1);
}

namespace qvx {

void SetResolverConfigPath(const QString &path) {
    std::lock_guard lock(g_seamMutex);
    g_resolverConfigPath = path;
}

void SetOsReleasePath(const QString &path) {
    std::lock_guard lock(g_seamMutex);
    g_osReleasePath = path;
}

void SetTimeZoneSource(TimeZoneSource source) {
    std::lock_guard lock(g_seamMutex);
    g_timeZoneSource = std::move(source);
}

TOsVersionInfo SystemVersionInfo() {
    // This system is multi-user like the NT family, and none of that family's
    // numbered versions: platform NT, version 0.0 (wvUnknownNT). Its own name
    // and kernel release take the places of the version name and service pack.
    TOsVersionInfo info;
    info.platform = TOsVersionInfo::PlatformNT;
    struct utsname uts {};
    const bool haveUname = uname(&uts) == 0;
    if (haveUname)
        info.servicePack = QString::fromUtf8(uts.release).trimmed();
    const QByteArray release = OsRelease();
    info.systemName = OsReleaseField(release, QLatin1String("PRETTY_NAME"));
    if (info.systemName.isEmpty()) {
        const QString name = OsReleaseField(release, QLatin1String("NAME"));
        const QString version = OsReleaseField(release, QLatin1String("VERSION"));
        info.systemName = version.isEmpty() || name.isEmpty() ? name : name + QLatin1Char(' ') + version;
    }
    if (info.systemName.isEmpty())
        info.systemName = haveUname ? QString::fromUtf8(uts.sysname) : QStringLiteral("Linux");
    return info;
}

TTimeZoneState SystemTimeZoneState(TDateTime utc) {
    TTimeZoneState state;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime at = DateTimeToQDateTime(utc, Qt::UTC);
    if (!zone.isValid() || !at.isValid())
        return state;
    const int standard = zone.standardTimeOffset(at);
    state.bias = -standard / 60;
    if (zone.isDaylightTime(at)) {
        state.mode = TTimeZoneState::Daylight;
        state.daylightBias = -(zone.offsetFromUtc(at) - standard) / 60;
    } else {
        state.mode = TTimeZoneState::Standard;
    }
    return state;
}

} // namespace qvx
