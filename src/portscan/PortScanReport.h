#pragma once

#include <QString>
#include <QtGlobal>

// What one answered attempt of a scan tells.
struct TPortAnswer {
    qint32 Port = 0;
    // Something accepted the connection (a refused, unreachable or timed-out
    // attempt, or one that reached only the scan itself, is not open).
    bool Open = false;
    // Nothing answered the attempt at all: no acceptance, no refusal.
    bool Silent = false;
    // The peer's dotted address, for an open port.
    QString Peer;
    // The default service name, for an open port.
    QString Service;
    // Attempts outstanding, this one still counted.
    int Pending = 0;
    // 0..100: how far the answers have come through the range.
    int Gauge = 0;
};

// A chunk that an open port sent and that the scan keeps.
struct TPortData {
    qint32 Port = 0;
    QString Service;
    // The bytes as 8-bit text, each byte the character of the same code.
    QString Text;
    // The text before its first LF (a CR before it kept); empty without LF.
    QString FirstLine;
};

// How the port scan engine reports. Called on the thread that runs the scan,
// in the order things happen; an implementation that shows them elsewhere
// must keep that order.
class TPortScanReport {
public:
    virtual ~TPortScanReport() = default;

    // The run begins: no peer, no status, nothing sent or received yet, the
    // gauge at 0 and the data log empty.
    virtual void ScanBegins() = 0;
    // An attempt to `port` has started; `pending` attempts are outstanding.
    virtual void AttemptStarted(qint32 port, int pending) = 0;
    virtual void AttemptAnswered(const TPortAnswer &answer) = 0;
    virtual void DataReceived(const TPortData &data) = 0;
    // A line of its own in the data log (the chargen protection, a data limit).
    virtual void LogLine(const QString &line) = 0;
    // The status text: a note while the scan runs, and its last text at the end.
    virtual void Status(const QString &text) = 0;
};
