#pragma once

#include <QString>

// How the whois / finger exchange reports. Called on the thread that runs the
// exchange, in the order things happen.
class TQueryReport {
public:
    virtual ~TQueryReport() = default;

    // The address of the server connected to ("error" after a failed attempt;
    // empty before any).
    virtual void Resolved(const QString &text) = 0;
    virtual void Status(const QString &text) = 0;
    // Text to append to the answer shown so far; the first call means that the
    // server has answered.
    virtual void Answer(const QString &text) = 0;
};
