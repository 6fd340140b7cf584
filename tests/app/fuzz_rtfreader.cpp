// Fuzz target of the rich text reader of the version history. Invariants:
// what it makes stays within its bounds, every run holds text, no half of a
// surrogate pair is left alone, and font sizes stay in their range.
#include "core/RtfReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
}

void CheckText(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            Fail("half of a surrogate pair");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // As it comes, and as rich text whatever it holds.
    for (const QByteArray &input : {bytes, QByteArray(QByteArrayLiteral("{\\rtf1 ") + bytes)}) {
        const QList<qvx::TRtfParagraph> paragraphs = qvx::ReadRtf(input);
        if (paragraphs.size() > qvx::RtfMaxParagraphs)
            Fail("more paragraphs than the bound");
        qsizetype runs = 0;
        for (const qvx::TRtfParagraph &paragraph : paragraphs) {
            runs += paragraph.size();
            for (const qvx::TRtfRun &run : paragraph) {
                if (run.text.isEmpty())
                    Fail("a run without text");
                if (run.halfPoints < 1 || run.halfPoints > 3276)
                    Fail("a font size out of range");
                CheckText(run.text);
            }
        }
        if (runs > qvx::RtfMaxRuns)
            Fail("more runs than the bound");
    }
    return 0;
}
