#pragma once

#include "netstatlib/NetStatErrors.h"

#include <cstdint>
#include <string>

// One row of the connection snapshot. Addresses hold the four octets as the
// agent delivers them (network order: the first octet lowest in memory).
class TIpConnInfo final : public TObject {
public:
    explicit TIpConnInfo(std::string protocol) : Protocol(std::move(protocol)) {}

    uint32_t RemoteAddr = 0;
    int32_t RemotePort = 0;
    int32_t State = 2; // tcpConnState; a UDP listener keeps "listen"
    uint32_t LocalAddr = 0;
    int32_t LocalPort = 0;
    std::string Protocol; // "TCP" or "UDP"
};
