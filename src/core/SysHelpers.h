#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

// Date-time values: days since 30 December 1899 00:00, the time of day as the
// fraction. Before that day the whole part counts back and the fraction still
// counts forward from midnight (-1.25 is 29 December 1899, 06:00).
using TDateTime = double;

// Wall-clock conversions: the value carries the date and time as read on the
// QDateTime's own clock, without its zone.
TDateTime QDateTimeToDateTime(const QDateTime &dt);
QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec timeSpec = Qt::LocalTime);

// The system versions the version functions tell apart. This system (Linux)
// stands in the multi-user family as a version of its own: wvUnknownNT.
enum TWindowsVersion {
    wvUnknown9x,
    wvWin95,
    wvWin95OSR2,
    wvWin98,
    wvWin98SE,
    wvUnknownNT,
    wvWinNT3,
    wvWinNT4,
    wvWin2000,
};

enum TNtProductType { ptUnknown, ptWorkStation, ptServer, ptAdvancedServer };

// Where GetStringUni looks: the per-user store, or the machine's configuration.
enum TRootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// What the version functions derive their answers from.
struct TOsVersionInfo {
    enum Platform { PlatformOther, Platform9x, PlatformNT };
    Platform platform = PlatformOther;
    int major = 0;
    int minor = 0;
    QString servicePack; // trimmed by the readers
    // The system's own display name; when set it stands for the version's name
    // in GetWindowsVersionStr.
    QString systemName;
};

// The raw string value `name` of the key `key`, cut at its first NUL; empty when
// the key or the value is missing, empty or not a string.
// HKEY_CURRENT_USER: keys "Software\<company>\<program>[\<section>]" of the
// per-user store files. HKEY_LOCAL_MACHINE: this system has no machine store;
// the one machine value the program asks for is given from the system's own
// description: "System\CurrentControlSet\Control\ProductOptions" "ProductType"
// is "ServerNT" when /etc/os-release names a server variant, else "WinNT".
QString GetStringUni(const QString &key, const QString &name, TRootKey root);

// The first name server of the resolver configuration; empty when there is none.
QString GetLocalDNSServer();

bool IsWindowsNT();
TWindowsVersion GetWindowsVersion();
TNtProductType NtProductType();
// The system's display name, then for the multi-user family the product type and
// the kernel release: "Debian GNU/Linux 12 (bookworm) WorkStation 6.1.0-18-amd64".
QString GetWindowsVersionStr();

// The same instant in local time, by the zone's rule in force at that instant.
TDateTime LocalDateTimeToDateTime(TDateTime utc);

// " 1 Minute 30 Seconds": weeks, days, hours, minutes, seconds, milliseconds,
// zero pieces left out.
QString DateTimeToTime(TDateTime duration, bool longNames, bool french);

// A text that should hold a number and does not.
class TConversionError final : public std::runtime_error {
public:
    explicit TConversionError(const QString &text);
};

// The number in text plus 1, written back as decimal text. Throws
// TConversionError when text holds no number.
void INCstr(QString &text);

// A network message without sender name to the host `to`; true when it was
// delivered. The same function as the notification unit's NetSend (defined
// there): there is one sender, bound once.
bool NetSend(const QString &to, const QString &message);

// Pure parts of the version functions, on given system facts.
TWindowsVersion WindowsVersionOf(const TOsVersionInfo &info);
TNtProductType NtProductTypeOf(const QString &productType);
QString WindowsVersionStrOf(const TOsVersionInfo &info, TNtProductType product);

// The zone facts that LocalDateTimeToDateTime works from, in minutes: the bias is
// what to add to local standard time to get UTC; the daylight bias is added to it
// while daylight time is in force.
struct TTimeZoneState {
    enum Mode { Unknown, Standard, Daylight };
    Mode mode = Unknown;
    int bias = 0;
    int daylightBias = 0;
};
TDateTime LocalDateTimeFrom(TDateTime utc, const TTimeZoneState &zone);

namespace qvx {

// Seams over the system's description, for tests. An empty path (or an empty
// function) brings the system's own back.
void SetResolverConfigPath(const QString &path); // default /etc/resolv.conf
void SetOsReleasePath(const QString &path);      // default /etc/os-release, then /usr/lib/os-release
using TimeZoneSource = std::function<TTimeZoneState(TDateTime utc)>;
void SetTimeZoneSource(TimeZoneSource source); // default: the system's time zone

// The system facts as the version functions see them.
TOsVersionInfo SystemVersionInfo();
// The zone facts of the system's time zone at the UTC instant.
TTimeZoneState SystemTimeZoneState(TDateTime utc);
// The zone facts in use at the UTC instant: the test's source when one is
// set, else the system's.
TTimeZoneState TimeZoneStateAt(TDateTime utc);

} // namespace qvx
