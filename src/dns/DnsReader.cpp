#include "dns/DnsReader.h"

TDnsReader::NameEnd TDnsReader::ExtractName(QString &name) {
    const QByteArrayView data = Data();
    QByteArray text;
    qsizetype p = Pos();        // where the next label byte is read
    qsizetype runStart = Pos(); // start of the label run being walked
    qsizetype after = -1;       // position after the name, once a pointer fixed it
    int octets = 1;             // the final zero byte
    int jumps = 0;
    bool tooLong = false;

    auto finish = [&](NameEnd end, qsizetype endPos) {
        name = QString::fromLatin1(text);
        if (endPos >= 0)
            SetPos(endPos);
        return end;
    };

    for (;;) {
        if (p >= data.size())
            return finish(NameEnd::Truncated, -1);
        const quint8 b = quint8(data[p]);
        if ((b & 0xC0) == 0xC0) {
            // Pointer: 14-bit offset from the start of the message.
            if (p + 1 >= data.size())
                return finish(NameEnd::Truncated, -1);
            const qsizetype target = (qsizetype(b & 0x3F) << 8) | quint8(data[p + 1]);
            if (after < 0)
                after = p + 2;
            // A pointer at or after its own run could revisit a label for ever.
            if (target >= runStart || ++jumps > MaxJumps)
                return finish(NameEnd::BadPointer, after);
            p = runStart = target;
            continue;
        }
        if ((b & 0xC0) != 0)
            return finish(NameEnd::BadLabel, -1); // 0x40 and 0x80 label types are not in use
        if (b == 0) {
            const qsizetype endPos = after >= 0 ? after : p + 1;
            return finish(tooLong ? NameEnd::TooLong : NameEnd::Ok, endPos);
        }
        if (p + 1 + b > data.size())
            return finish(NameEnd::Truncated, -1);
        octets += 1 + b;
        if (octets > MaxNameOctets)
            tooLong = true; // keep walking to find where the name ends, add no more text
        if (!tooLong) {
            if (!text.isEmpty())
                text += '.';
            text.append(data.sliced(p + 1, b));
        }
        p += 1 + b;
    }
}
