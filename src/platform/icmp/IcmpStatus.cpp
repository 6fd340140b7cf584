#include "IcmpStatus.h"

#include "IcmpApi.h"

#include <cerrno>
#include <iterator>

namespace qvx::icmp {
namespace {

constexpr int AnyCode = -1;

struct TReportRow {
    int Type;
    int Code;
    std::uint32_t Status;
};

// ICMP types and codes (RFC 792, RFC 1122 3.2.2.1). The first row that
// matches wins, so specific codes come before the catch-all of their type.
constexpr TReportRow ReportTable[] = {
    {3, 0, QVX_ICMP_DEST_NET_UNREACHABLE},        // net unreachable
    {3, 1, QVX_ICMP_DEST_HOST_UNREACHABLE},       // host unreachable
    {3, 2, QVX_ICMP_DEST_PROT_UNREACHABLE},       // protocol unreachable
    {3, 3, QVX_ICMP_DEST_PORT_UNREACHABLE},       // port unreachable
    {3, 4, QVX_ICMP_PACKET_TOO_BIG},              // fragmentation needed and DF set
    {3, AnyCode, QVX_ICMP_DEST_HOST_UNREACHABLE}, // prohibited, unknown, isolated, ...
    {11, 0, QVX_ICMP_TTL_EXPIRED_TRANSIT},        // time to live exceeded in transit
    {11, 1, QVX_ICMP_TTL_EXPIRED_REASSEMBLY},     // fragment reassembly time exceeded
    {12, AnyCode, QVX_ICMP_PARAMETER_PROBLEM},    // parameter problem
};

// ICMPv6 types and codes (RFC 4443 3, RFC 4443 3.1 for the unreachable
// codes, RFC 7112 for code 8), in the same statuses as their ICMP
// counterparts; the first row that matches wins.
constexpr TReportRow Report6Table[] = {
    {1, 0, QVX_ICMP_DEST_NET_UNREACHABLE},        // no route to destination
    {1, 1, QVX_ICMP_DEST_HOST_UNREACHABLE},       // administratively prohibited (as ICMP's 13)
    {1, 2, QVX_ICMP_DEST_HOST_UNREACHABLE},       // beyond scope of source address
    {1, 3, QVX_ICMP_DEST_HOST_UNREACHABLE},       // address unreachable
    {1, 4, QVX_ICMP_DEST_PORT_UNREACHABLE},       // port unreachable
    {1, 5, QVX_ICMP_DEST_HOST_UNREACHABLE},       // source address failed ingress/egress policy
    {1, 6, QVX_ICMP_DEST_NET_UNREACHABLE},        // reject route to destination
    {1, AnyCode, QVX_ICMP_DEST_HOST_UNREACHABLE}, // source routing header, headers too long, ...
    {2, AnyCode, QVX_ICMP_PACKET_TOO_BIG},        // packet too big (its MTU beside)
    {3, 0, QVX_ICMP_TTL_EXPIRED_TRANSIT},         // hop limit exceeded in transit
    {3, 1, QVX_ICMP_TTL_EXPIRED_REASSEMBLY},      // fragment reassembly time exceeded
    {4, 1, QVX_ICMP_DEST_PROT_UNREACHABLE},       // unrecognized next header: the target speaks no ICMPv6
    {4, AnyCode, QVX_ICMP_PARAMETER_PROBLEM},     // erroneous header field, unrecognized option, ...
};

std::uint32_t FromTable(const TReportRow *begin, const TReportRow *end, int type, int code) {
    for (const TReportRow *row = begin; row != end; ++row)
        if (row->Type == type && (row->Code == AnyCode || row->Code == code))
            return row->Status;
    return QVX_ICMP_GENERAL_FAILURE;
}

} // namespace

std::uint32_t StatusFromReport(int type, int code) {
    return FromTable(std::begin(ReportTable), std::end(ReportTable), type, code);
}

std::uint32_t StatusFromReport6(int type, int code) {
    return FromTable(std::begin(Report6Table), std::end(Report6Table), type, code);
}

std::uint32_t StatusFromSendError(int err) {
    switch (err) {
    case EMSGSIZE:
        // Larger than the known path MTU with DF set: the kernel refuses the
        // send itself once a router has reported the MTU.
        return QVX_ICMP_PACKET_TOO_BIG;
    case ENETUNREACH:
        return QVX_ICMP_DEST_NET_UNREACHABLE;
    case EHOSTUNREACH:
        return QVX_ICMP_DEST_HOST_UNREACHABLE;
    default:
        return QVX_ICMP_GENERAL_FAILURE;
    }
}

} // namespace qvx::icmp
