#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The four counter lists of the Net Stats tab, in the order a statistics
// refresh fills them.
enum class TCounterGroup { UDP, TCP, IP, ICMP };

// Where a Net Stats run reports, one call per change, in the order the
// changes happen. The worker turns each call into one main-thread step; a
// test or a command-line tool records or prints them.
class TNetStatReport {
public:
    virtual ~TNetStatReport() = default;

    // A connection refresh begins: the connection list is emptied.
    virtual void ClearConnections() = 0;
    // Rows of the connection list, eight texts each (protocol, local address,
    // local port, its service, remote address, remote port, its service,
    // state), in the library's order; a refresh hands them over in batches.
    virtual void AddConnections(const QList<QStringList> &rows) = 0;
    // The connection refresh is complete: `shown` rows passed the filters of
    // the `total` the library holds.
    virtual void ConnectionsDone(int shown, int total) = 0;
    // Every row of one counter list: description, value(s), MIB name(s).
    virtual void ShowCounters(TCounterGroup group, const QList<QStringList> &rows) = 0;
    // A library call failed: its message for the status panel.
    virtual void SetStatus(const QString &text) = 0;
};
