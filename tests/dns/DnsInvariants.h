#pragma once

#include "dns/DnsCodec.h"

#include <QString>

// What must hold after any datagram, however hostile, was decoded. Returns
// the first broken rule, empty when all hold. Shared by the corpus test and
// the fuzzer, so both judge the decoder by the same rules.
inline QString CheckResponseInvariants(const dns::TDnsResponse &r) {
    // A name of at most 255 octets spells at most 253 characters.
    auto nameOk = [](const QString &name) { return name.size() <= 253; };
    if (r.AnswerCount < 0 || r.AnswerCount > dns::MaxAnswers || r.AnswerCount > r.ANCount)
        return QStringLiteral("answer count %1 of %2").arg(r.AnswerCount).arg(r.ANCount);
    if (r.AddressCount < 0 || r.AddressCount > dns::MaxAddresses || r.MXCount < 0 || r.MXCount > dns::MaxMX ||
        r.PTRCount < 0 || r.PTRCount > dns::MaxPTR || r.Address6Count < 0 ||
        r.Address6Count > dns::MaxAddresses6)
        return QStringLiteral("table count out of range");
    if (!nameOk(r.QuestionName))
        return QStringLiteral("question name too long");
    int a = 0, mx = 0, ptr = 0, aaaa = 0;
    for (int i = 0; i < r.AnswerCount; ++i) {
        const dns::TDnsAnswer &ans = r.Answers[size_t(i)];
        if (!nameOk(ans.Name))
            return QStringLiteral("answer %1 name too long").arg(i);
        if (ans.Tag == -1)
            continue;
        // Tags are handed out in order within each table.
        int *next = ans.Type == dns::TypeA      ? &a
                    : ans.Type == dns::TypeMX   ? &mx
                    : ans.Type == dns::TypePTR  ? &ptr
                    : ans.Type == dns::TypeAAAA ? &aaaa
                                                : nullptr;
        if (!next || ans.Tag != *next)
            return QStringLiteral("answer %1 tag %2 for type %3").arg(i).arg(ans.Tag).arg(ans.Type);
        ++*next;
    }
    if (a != r.AddressCount || mx != r.MXCount || ptr != r.PTRCount || aaaa != r.Address6Count)
        return QStringLiteral("tables hold data no answer points to");
    for (int i = 0; i < r.MXCount; ++i)
        if (!nameOk(r.MXExchange[size_t(i)]))
            return QStringLiteral("exchange too long");
    for (int i = 0; i < r.PTRCount; ++i)
        if (!nameOk(r.Hostname[size_t(i)]))
            return QStringLiteral("host name too long");
    for (int i = r.AnswerCount; i < dns::MaxAnswers; ++i)
        if (!r.Answers[size_t(i)].Name.isEmpty() || r.Answers[size_t(i)].Type != 0)
            return QStringLiteral("stale answer %1").arg(i);
    return {};
}
