#include "icmp/IcmpErrors.h"

namespace {

struct TErrorText {
    int Code;
    const char *Text;
};

// clang-format off
constexpr TErrorText ErrorTexts[] = {
    {0,     "No error"},
    {11001, "Buffer too small"},
    {11002, "Destination network unreachable"},
    {11003, "Destination host unreachable"},
    {11004, "Destination protocol unreachable"},
    {11005, "Destination port unreachable"},
    {11006, "No resources"},
    {11007, "Bad option"},
    {11008, "Hardware error"},
    {11009, "Packet too big"},
    {11010, "Request timed out"},
    {11011, "Bad request"},
    {11012, "Bad route"},
    {11013, "TTL expired in transit"},
    {11014, "TTL expired in reassembly"},
    {11015, "Parameter problem"},
    {11016, "Source quench"},
    {11017, "Option too big"},
    {11018, "Bad Destination"},
    {11019, "Address deleted"},
    // The status's own words: a change of the specified MTU.
    {11020, "Spec MTU change"},
    {11021, "MTU change"},
    {11050, "General failure"},
    {11255, "Pending"},
};
// clang-format on

} // namespace

QString IcmpErrorString(int code) {
    for (const TErrorText &row : ErrorTexts)
        if (row.Code == code)
            return QString::fromLatin1(row.Text);
    return QStringLiteral("ICMP error #") + QString::number(code);
}
