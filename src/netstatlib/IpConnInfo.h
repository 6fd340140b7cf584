#pragma once

#include "netstatlib/NetStatErrors.h"

#include <array>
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

// One row of the IPv6 snapshot. An address keeps its type as the agent's
// index gives it (InetAddressType: 1 IPv4, 2 IPv6) and its octets, first
// octet first.
class TIp6ConnInfo final : public TObject {
public:
    explicit TIp6ConnInfo(std::string protocol) : Protocol(std::move(protocol)) {}

    uint32_t RemoteFamily = 2;
    std::array<uint8_t, 16> RemoteAddr{}; // "::" until set
    int32_t RemotePort = 0;
    int32_t State = 2; // tcpConnState values; listeners "listen"
    uint32_t LocalFamily = 2;
    std::array<uint8_t, 16> LocalAddr{};
    int32_t LocalPort = 0;
    std::string Protocol; // "TCP" or "UDP"
};
