#pragma once

#include "netstat/NetStatCountdown.h"
#include "netstat/NetStatReport.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The settings of one Net Stats run, as the Start handler copies them.
struct TNetStatSettings {
    bool AutoConn = false;
    int ConnDelay = 10; // seconds, >= 0
    bool AutoStats = false;
    int StatsDelay = 10; // seconds, >= 0
    // Hide rows whose local address is 0.0.0.0 or :: / whose local port is 0.
    bool FilterIP = false;
    bool FilterPort = false;
    // The families listed (the command line's -4 / -6 keep one, as ss does);
    // the count of actives is of these too.
    bool IPv4Rows = true;
    bool IPv6Rows = true;
};

// A Net Stats run over the bound statistics library (Usenetstatdll): refreshes
// the connection table (the IPv4 rows, then the IPv6 rows, through the
// library's IPv6 exports) and the four counter groups as the countdowns reach 0,
// and reports every change through TNetStatReport. The library's objects must
// exist (INITDATA) for the whole run; the caller destroys them after it.
//
// A library call that fails ends the run: its message is reported, the
// library's gate is opened again, and what was shown stays.
class TNetStatRefresh final {
public:
    // Rows of the connection table handed over per report call.
    static constexpr int kBatchRows = 512;

    TNetStatRefresh(TNetStatReport &report, const TNetStatSettings &settings);
    Q_DISABLE_COPY_MOVE(TNetStatRefresh)

    // The refresh loop. `stop` is looked at before every pass; `wait` sleeps
    // the given seconds (> 0) unless stopped. True when no library call failed.
    bool Run(const std::function<bool()> &stop, const std::function<void(int seconds)> &wait);

    bool RefreshConnections();
    bool RefreshStatistics();

    const TNetStatCountdown &Countdown() const { return m_countdown; }

    // "n Connection(s) displayed [m Actives]".
    static QString CountLine(int shown, int total);
    // A counter's value as text: the MIB's INTEGER objects (tcpMaxConn may be
    // -1) read signed, counters and gauges unsigned.
    static QString CounterValueText(const QString &name, uint32_t value);
    // Whole seconds >= 0 (blanks around allowed); false otherwise.
    static bool ParseDelay(const QString &text, int *seconds);
    // The address of a listener bound to every address: "0.0.0.0" or "::".
    static bool IsUnspecified(const QString &address);

private:
    // True when the last library call failed; then reports its message.
    bool Failed();
    // Reports the failure and opens the gate again.
    bool FailUnlocked();
    template <typename Record, typename Get>
    bool ReadRows(int count, Get get, QList<QStringList> &batch, int &shown);

    TNetStatReport &m_report;
    const TNetStatSettings m_settings;
    TNetStatCountdown m_countdown;
};
