#pragma once

#include <cstdint>

// The one table from what happened to an echo request to the status code that
// the service reports: an ICMP message about the request (type and code, RFC
// 792), or an error of the local send.
namespace qvx::icmp {

// An ICMP report about our request: destination unreachable, time exceeded,
// parameter problem, source quench.
std::uint32_t StatusFromReport(int type, int code);

// A send that the local stack refused (errno of sendto).
std::uint32_t StatusFromSendError(int err);

} // namespace qvx::icmp
