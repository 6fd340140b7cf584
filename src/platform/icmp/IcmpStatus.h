#pragma once

#include <cstdint>

// The one table from what happened to an echo request to the status code that
// the service reports: an ICMP or ICMPv6 message about the request (type and
// code), or an error of the local send. Both families report in the same
// codes, so the tools read an IPv6 outcome as they read an IPv4 one.
namespace qvx::icmp {

// An ICMP report about our request: destination unreachable, time exceeded,
// parameter problem, source quench.
std::uint32_t StatusFromReport(int type, int code);

// An ICMPv6 report about our request (RFC 4443): destination unreachable,
// packet too big, time exceeded, parameter problem.
std::uint32_t StatusFromReport6(int type, int code);

// A send that the local stack refused (errno of sendto).
std::uint32_t StatusFromSendError(int err);

} // namespace qvx::icmp
