#pragma once

#include "SocketOwnerScan.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mib2 {

// Where the view reads the kernel's statistics texts and finds which process
// holds a socket; tests give their own.
class TMib2Source {
public:
    // TcpListeners and Tcp6Listeners: the beginning of tcp or tcp6, up to
    // the end of its listening sockets, which the kernel lists first.
    enum class TFile { Snmp, Tcp, Udp, Tcp6, Udp6, TcpListeners, Tcp6Listeners };

    virtual ~TMib2Source() = default;
    // The whole text of the file into text; false when it cannot be read. A
    // kernel without IPv6 has no tcp6 and udp6: they read as empty.
    virtual bool Read(TFile file, std::string &text) = 0;
    // The process that holds the socket with this inode (the first that /proc
    // lists when several do), 0 when none is found.
    virtual uint32_t SocketOwner(uint64_t inode) = 0;
    // A new walk begins (see TSocketOwnerScan::WalkBegins).
    virtual void WalkBegins() = 0;
};

// The running kernel's files under /proc/net (of the caller's network
// namespace), and the sockets of the processes this one may see.
class TProcNetSource final : public TMib2Source {
public:
    bool Read(TFile file, std::string &text) override;
    uint32_t SocketOwner(uint64_t inode) override;
    void WalkBegins() override;

private:
    TSocketOwnerScan m_owners;
};

// Whether the whole lines of a tcp or tcp6 text, from the line holding
// `from` on, show a socket that is not listening: then every listener has
// been read, since the kernel lists them first.
bool PastListeners(std::string_view text, size_t from);

} // namespace mib2
