// Fuzz target of the whois / finger answer reader. Invariants: the text does
// not depend on how the answer was cut into chunks (all at once, byte by
// byte, or in chunks of a size the input picks); no line of it is longer
// than the line bound; what is kept never passes the limit; and the text
// holds no half of a surrogate pair.
#include "query/QueryAnswer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
}

struct TRead {
    QString text;
    qsizetype kept = 0;
};

TRead Read(const QByteArray &answer, qsizetype limit, qsizetype lineLength, qsizetype chunk) {
    TQueryAnswer reader(limit, lineLength);
    TRead read;
    for (qsizetype at = 0; at < answer.size(); at += chunk)
        read.text += reader.Append(answer.mid(at, chunk));
    read.text += reader.Finish();
    read.kept = reader.Kept();
    if (reader.Kept() > limit)
        Fail("more kept than the limit");
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes pick small bounds, so that inputs meet them.
    const qsizetype limit = 1 + data[0] * 8;
    const qsizetype lineLength = 1 + data[1] % 64;
    const QByteArray answer(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const qsizetype chunk = 1 + (answer.isEmpty() ? 0 : uint8_t(answer[0]) % 16);

    const TRead whole = Read(answer, limit, lineLength, qMax<qsizetype>(1, answer.size()));
    if (Read(answer, limit, lineLength, 1).text != whole.text)
        Fail("byte by byte reads otherwise than all at once");
    if (Read(answer, limit, lineLength, chunk).text != whole.text)
        Fail("in chunks reads otherwise than all at once");

    qsizetype line = 0;
    for (qsizetype i = 0; i < whole.text.size(); ++i) {
        const QChar c = whole.text[i];
        if (c == QLatin1Char('\n')) {
            line = 0;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < whole.text.size() && whole.text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            Fail("half of a surrogate pair");
        if (++line > lineLength)
            Fail("a line longer than the bound");
    }
    return 0;
}
