#pragma once

#include <QString>
#include <QtGlobal>

// The statistics labels of the Ping tab.
enum class TPingLabel { Send, Received, Lost, Min, Max, Med };

// Graph colours (0xRRGGBB) and row images of the Ping tab.
inline constexpr quint32 PingGraphLime = 0x00FF00;
inline constexpr quint32 PingGraphRed = 0xFF0000;
inline constexpr int PingImageReply = 15;
inline constexpr int PingImageLost = 16;

// One echo as numbers, for a reader that keeps its own account of the run.
struct TPingEcho {
    qint64 Ordinal = 0;
    QString Address; // the target's address: dotted, or RFC 5952 text
    bool IPv6 = false;
    QString From; // who answered or reported ("" when nothing came back)
    bool Replied = false;
    quint32 RoundTripTime = 0; // ms
    qint64 RoundTripUs = 0;    // the same to the microsecond
    // What came back: ICMP's 0/0 or ICMPv6's 129/0 a reply, else a report's
    // type and code in its protocol; -1 when nothing did.
    int IcmpType = -1;
    int IcmpCode = -1;
    int DataSize = 0; // bytes of the reply's data
    int Ttl = 0;      // the TTL that was sent
    int Status = 0;
    QString StatusText;
};

// Where a ping run reports, one call per change, in the order the changes
// happen. A worker turns each call into one main-thread step; a test or a
// command-line tool records or prints them.
class TPingReport {
public:
    virtual ~TPingReport() = default;

    virtual void SetStatus(const QString &text) = 0;
    virtual void SetResolved(const QString &text) = 0;
    virtual void SetGauge(int position) = 0;
    virtual void SetLabelText(TPingLabel label, const QString &text) = 0;
    // The bare counter that the Received and Lost labels keep in their hint.
    virtual void SetLabelHint(TPingLabel label, const QString &hint) = 0;
    // The Min label's tag: 1 while no reply has been seen, then 0.
    virtual void SetLabelTag(TPingLabel label, int tag) = 0;
    // A new row (scrolled into view); the next calls fill that row.
    virtual void AddRow(const QString &caption) = 0;
    virtual void AddSubItem(const QString &text) = 0;
    virtual void SetRowImage(int image) = 0;
    virtual void AddGraphPoint(quint32 rgb, int value) = 0;
    // Scrolls and repaints the graph, also when no point was added.
    virtual void UpdateGraph() = 0;
    // After the calls above of one echo: the same echo as numbers. The tab
    // has all it shows already and ignores it.
    virtual void EchoDone(const TPingEcho &) {}
};
