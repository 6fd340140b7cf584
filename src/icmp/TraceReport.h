#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The name a row gets when the trace ended before its reverse lookup did.
inline constexpr char TraceNameNotPerformed[] = "Reverse DNS not performed";

// One probe of a hop.
struct TTraceProbe {
    // Anything came back: the target's reply or a router's report.
    bool Answered = false;
    quint32 RoundTripTime = 0; // ms, when answered
    QString ReplyingAddress;   // dotted or RFC 5952; "0.0.0.0" (IPv6: "::") when nobody answered
    QString ErrorText;
    qint64 RoundTripUs = 0; // the same to the microsecond
    // What came back: the target's reply (ICMP 0/0, ICMPv6 129/0), else a
    // report's type and code in its protocol; -1 when nothing did.
    int IcmpType = -1;
    int IcmpCode = -1;
    bool IPv6 = false; // the probe was ICMPv6
};

// One row of a trace: a hop as its probes found it. The texts are those of
// the hop's first probe that reached the target, else of its first that got
// an answer, else of its last.
struct TTraceHop {
    // Names the row for later changes; rows are numbered from 0 in the order
    // the trace adds them, whatever happened to the list meanwhile (a Clear).
    int Row = 0;
    int Hop = 0;
    QString IPAddress;
    QString Hostname;
    QString Time;
    QString ErrorMessage;
    bool DestinationReached = false;
    // Every probe sent to this hop, in order (none when the host could not
    // be looked up).
    QList<TTraceProbe> Probes;
};

// Where a trace reports. A worker turns each call into one main-thread step
// and keeps, for each Row, the list item it added (so a row that a Clear
// removed is simply no longer there to change).
class TTraceReport {
public:
    virtual ~TTraceReport() = default;

    virtual void SetStatus(const QString &text) = 0;
    virtual void SetResolved(const QString &text) = 0;
    virtual void AddHop(const TTraceHop &hop) = 0;
    virtual void SetHostname(int row, const QString &name) = 0;
};
