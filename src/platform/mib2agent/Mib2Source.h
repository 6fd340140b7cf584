#pragma once

#include <string>

namespace mib2 {

// Where the view reads the kernel's statistics texts; tests give their own.
class TMib2Source {
public:
    enum class TFile { Snmp, Tcp, Udp };

    virtual ~TMib2Source() = default;
    // The whole text of the file into text; false when it cannot be read.
    virtual bool Read(TFile file, std::string &text) = 0;
};

// The running kernel's files under /proc/net (of the caller's network namespace).
class TProcNetSource final : public TMib2Source {
public:
    bool Read(TFile file, std::string &text) override;
};

} // namespace mib2
