#pragma once

#include <QString>

// The text for a status code of the echo service (or a lookup error code left
// by a failed resolution); "ICMP error #" and the code for any other.
QString IcmpErrorString(int code);
