// Fuzz target of the targets ipscan reads. Invariants: a block that is taken
// runs forward (an IPv6 one holds at most 65,536 addresses); written as its
// first and last address it reads back as the same block and holds both
// ends; a name is left to the lookup; anything refused says why, naming what
// it refuses.
#include "icmp/IPScanTargets.h"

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
    TIPScanBlock block{1, 2};
    const TIPScanBlock6 untouched{{0, 1}, {0, 2}};
    TIPScanBlock6 block6 = untouched;
    qvx::ipscan::TTargetKind kind = qvx::ipscan::TTargetKind::Block;
    const QString refusal = qvx::ipscan::ParseIPScanTarget(text, &block, &kind, &block6);
    if (!refusal.isEmpty()) {
        if (block.First != 1 || block.Last != 2 || block6.First != untouched.First ||
            block6.Last != untouched.Last)
            Fail("a refusal that changed the block", text);
        if (!refusal.startsWith(QLatin1Char('\'')) && !refusal.startsWith(QLatin1String("an empty target")))
            Fail("a refusal that does not name the target", text);
        return 0;
    }
    if (kind == qvx::ipscan::TTargetKind::Name)
        return 0;
    if (kind == qvx::ipscan::TTargetKind::Block6) {
        const std::optional<quint64> count = qvx::ipscan::Count6(block6.First, block6.Last);
        if (!count || *count > qvx::ipscan::MaxRange6)
            Fail("an IPv6 block out of order or larger than a range may be", text);
        const QString first = qvx::ipscan::Address6Text(block6.First);
        const QString last = qvx::ipscan::Address6Text(block6.Last);
        if (!qvx::ipscan::BlocksHold({}, first, {block6}) || !qvx::ipscan::BlocksHold({}, last, {block6}))
            Fail("an IPv6 block that does not hold its own ends", text);
        TIPScanBlock6 again;
        if (!qvx::ipscan::ParseIPScanTarget(first + QLatin1Char('-') + last, &block, &kind, &again)
                 .isEmpty() ||
            kind != qvx::ipscan::TTargetKind::Block6 || again.First != block6.First ||
            again.Last != block6.Last)
            Fail("its ends do not read back as the same IPv6 block", text);
        return 0;
    }
    if (block.First > block.Last)
        Fail("a block out of order", text);
    const QString first = qvx::ipscan::AddressText(block.First);
    const QString last = qvx::ipscan::AddressText(block.Last);
    if (!qvx::ipscan::BlocksHold({block}, first) || !qvx::ipscan::BlocksHold({block}, last))
        Fail("a block that does not hold its own ends", text);
    TIPScanBlock again;
    if (!qvx::ipscan::ParseIPScanTarget(first + QLatin1Char('-') + last, &again, &kind).isEmpty() ||
        kind != qvx::ipscan::TTargetKind::Block || again.First != block.First || again.Last != block.Last)
        Fail("its ends do not read back as the same block", text);
    return 0;
}
