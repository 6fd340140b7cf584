// Fuzz target of the address ranges ipscan reads. Invariants: a range that is
// taken fixes 1 to 3 octets and runs forward within its class; written as
// its first and last address it reads back as the same range, and holds both
// ends; anything refused says why, as the program's refusals do.
#include "cli/IPScanRanges.h"
#include "icmp/IPScanRange.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what, const QString &text) {
    std::fprintf(stderr, "invariant: %s for '%s'\n", what, qPrintable(text));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TIPScanRange range;
    const QString refusal = cli::ParseIPScanRange(text, &range);
    if (!refusal.isEmpty()) {
        if (!refusal.startsWith(QLatin1String("Error : ")))
            Fail("a refusal that is not an error text", text);
        return 0;
    }
    if (range.FixedOctets < 1 || range.FixedOctets > 3)
        Fail("a class that is none", text);
    if (range.From < 0 || range.From > range.To || range.To > qvx::ipscan::MaxPosition(range.FixedOctets))
        Fail("positions out of order or out of the class", text);
    const QString first = cli::FirstAddress(range);
    const QString last = cli::LastAddress(range);
    if (cli::AddressValue(first) == 0 || cli::AddressValue(first) > cli::AddressValue(last))
        Fail("ends that are no addresses or out of order", text);
    if (!cli::RangeHolds(range, first) || !cli::RangeHolds(range, last))
        Fail("a range that does not hold its own ends", text);
    TIPScanRange again;
    if (!cli::ParseIPScanRange(first + QLatin1Char('-') + last, &again).isEmpty() ||
        again.Prefix != range.Prefix || again.FixedOctets != range.FixedOctets || again.From != range.From ||
        again.To != range.To)
        Fail("its ends do not read back as the same range", text);
    return 0;
}
