// libFuzzer target for the DNS response decoder and the request builder.
// Built only with -DQVX_FUZZ=ON and clang (scripts/fuzz-dns.sh).
#include "DnsInvariants.h"
#include "dns/DnsCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    dns::TDnsResponse response;
    if (dns::DecodeResponse(bytes, response)) {
        const QString broken = CheckResponseInvariants(response);
        if (!broken.isEmpty()) {
            fprintf(stderr, "invariant: %s\n", qPrintable(broken));
            abort();
        }
    }

    // The same bytes as a name to send: a request within 512 bytes whose
    // question decodes back to the name, or a refusal.
    const QString name = QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 300)));
    QByteArray request;
    if (dns::BuildRequest(0x1234, name, dns::TypeA, request)) {
        if (request.size() > dns::BufferSize)
            abort();
        request[2] = char(request[2] | 0x80); // answer to itself: QR set
        dns::TDnsResponse echo;
        QString expected = name;
        if (expected.endsWith(QLatin1Char('.')))
            expected.chop(1);
        if (!dns::DecodeResponse(request, echo) || echo.QuestionName != expected ||
            echo.QuestionType != dns::TypeA || !echo.Complete)
            abort();
    }
    return 0;
}
