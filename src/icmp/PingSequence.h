#pragma once

#include "icmp/PingReport.h"
#include "net/Wsocket.h"

#include <QLocale>
#include <QString>

#include <functional>

class TPing;

// The settings of one ping run, as the Start handler copies them.
struct TPingSettings {
    QString Host;
    int PingSize = 56;
    int PingTimeOut = 500;
    int TimeToLive = 64;
    int NBofPingToDo = 20;
    bool DoNotFragmentPaket = false;
    // Milliseconds from one echo's send to the next one's (the tab: 0, the
    // next echo goes as soon as the last one ended).
    int IntervalMs = 0;
    // True: Host is already an address (of either family) from the DNS
    // cache. False: the run looks Host up itself, on its own thread.
    bool UseDNSCache = true;
    // The family Host may resolve to (Any: a name's IPv4 address when it has
    // one, else its IPv6 one); an address of the other family does not.
    TAddressFamily Family = TAddressFamily::Any;
};

// A ping run: builds its ping component on the calling thread, resolves the
// host when the cache was not used, then sends the echoes one after the other
// in a loop, reporting every change through TPingReport. Stop is looked at
// while the lookup runs, after every echo (the echo in flight completes) and
// during the pause between two echoes.
//
// A worker drives it from its own thread: Run(settings) with a report whose
// calls are main-thread steps, `stop` its terminate request; Succeeded is the
// return value.
class TPingSequence final {
public:
    TPingSequence(TPingReport &report, QLocale locale = QLocale());
    Q_DISABLE_COPY_MOVE(TPingSequence)

    // True once the host resolved and the echoes started. A setting out of
    // range or an engine that cannot be built ends the run at once with the
    // message as status.
    bool Run(const TPingSettings &settings, const std::function<bool()> &stop);

private:
    void ReportEcho(const TPing &ping, qint64 ordinal, int replies);

    TPingReport &m_report;
    QLocale m_locale;
};
