#pragma once

#include <QString>

// One row of a trace: a hop as its probe found it.
struct TTraceHop {
    // Names the row for later changes; rows are numbered from 0 in the order
    // the trace adds them, whatever happened to the list meanwhile (a Clear).
    int Row = 0;
    int Hop = 0;
    QString IPAddress;
    QString Hostname;
    QString Time;
    QString ErrorMessage;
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
