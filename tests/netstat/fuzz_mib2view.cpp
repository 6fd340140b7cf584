// Fuzz target of the MIB-II agent's view over the kernel's statistics texts:
// /proc/net/snmp, /proc/net/tcp and /proc/net/udp as the input gives them
// (three texts separated by NUL bytes; tcp6 and udp6 read as tcp and udp, so
// that lines of either layout make rows of their family), then GETNEXT on the object names the
// rest of the input spells (one arc a byte, 0xFF ending a name). Invariants:
// every answer comes after the name asked, within 128 arcs and with a value of
// a kind the view serves; a walk from the start climbs strictly and reaches
// the end of the view.
#include "Mib2View.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Fail(const char *what) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
}

class TFuzzSource final : public mib2::TMib2Source {
public:
    std::string texts[3];
    bool Read(TFile file, std::string &text) override {
        const bool udp = file == TFile::Udp || file == TFile::Udp6;
        text = texts[file == TFile::Snmp ? 0 : udp ? 2 : 1];
        return true;
    }
    // Any holder will do: the view only passes it on.
    uint32_t SocketOwner(uint64_t inode) override { return static_cast<uint32_t>(inode % 65536); }
    void WalkBegins() override {}
};

bool After(const snmp::TOid &a, const snmp::TOid &b) {
    return std::lexicographical_compare(b.arcs, b.arcs + b.length, a.arcs, a.arcs + a.length);
}

void CheckAnswer(const snmp::TOid &asked, const snmp::TOid &answer, const snmp::TValue &value) {
    if (answer.length == 0 || answer.length > snmp::kMaxArcs)
        Fail("an answer name of no length or too long");
    if (!After(answer, asked))
        Fail("an answer that does not come after the name asked");
    switch (value.type) {
    case snmp::kInteger:
    case snmp::kCounter32:
    case snmp::kGauge32:
        if (value.octetCount != 0)
            Fail("a number with octets");
        break;
    case snmp::kIpAddress:
        if (value.octetCount != 4)
            Fail("an address that is not four octets");
        break;
    default:
        Fail("a value of a kind the view does not serve");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    TFuzzSource source;
    size_t at = 0;
    for (std::string &text : source.texts) {
        const size_t end = std::min(input.find('\0', at), input.size());
        text = std::string(input.substr(at, end - at));
        at = end < input.size() ? end + 1 : end;
    }
    mib2::TMib2View view(source);
    snmp::TOid name{};
    snmp::TValue value{};
    while (at < input.size()) {
        snmp::TOid asked{};
        while (at < input.size() && uint8_t(input[at]) != 0xFF && asked.length < snmp::kMaxArcs)
            asked.arcs[asked.length++] = uint8_t(input[at++]);
        ++at;
        name = asked;
        const mib2::TMib2View::TResult result = view.GetNext(name, value);
        if (result == mib2::TMib2View::TResult::Failure)
            Fail("a failure while every text can be read");
        if (result == mib2::TMib2View::TResult::Answer)
            CheckAnswer(asked, name, value);
        else if (value.type != snmp::kNull)
            Fail("the end of the view without its null value");
    }

    // The walk: each answer is the next question, until the end of the view.
    name = snmp::TOid{};
    for (int steps = 0;; ++steps) {
        if (steps > 1000000)
            Fail("a walk without end");
        const snmp::TOid asked = name;
        const mib2::TMib2View::TResult result = view.GetNext(name, value);
        if (result == mib2::TMib2View::TResult::EndOfView)
            break;
        if (result != mib2::TMib2View::TResult::Answer)
            Fail("a failure in the walk");
        CheckAnswer(asked, name, value);
    }
    return 0;
}
