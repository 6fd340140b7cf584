#pragma once

#include "net/Wsocket.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// The settings of one IP monitor run, as the Start handler copies them.
struct TPingTrackSettings {
    int PingSize = 56;
    int PingTimeOut = 500;
    int TimeToLive = 64;
    bool DoNotFragmentPaket = false;
    // Off: exactly one round.
    bool Repeat = true;
    bool IsPersistant = true;
    qint64 NBOfRepeat = 10;
    qint64 WaitForRepeat = 60; // seconds
    // Consecutive timeouts between two notifications; 0: never notify.
    int NotifyAfterTimeout = 0;
    // The family the servers' names resolve to (Any: a name's IPv4 address
    // when it has one, else its IPv6 one). The list may mix families.
    TAddressFamily Family = TAddressFamily::Any;
};

// Columns of a server row.
enum class TPingTrackColumn { Server, IPAddress, Bytes, Time, TTL, ErrorMessage, Error };

// Row images: answering, down below the threshold, down at it.
inline constexpr int PingTrackImageUp = 0;
inline constexpr int PingTrackImageDown = 34;
inline constexpr int PingTrackImageAlert = 35;

struct TPingTrackRow {
    QString Server;
    QString IPAddress;
    QString Error;
    int Image = -1;
};

// Where an IP monitor run reports and what it reads of its list. The list
// may grow during a run (servers added from other tools): every round reads
// the row count again.
class TPingTrackReport {
public:
    virtual ~TPingTrackReport() = default;

    virtual void SetStatus(const QString &text) = 0;
    virtual void SetRound(int round) = 0;
    virtual void SetGauge(int percent) = 0;
    virtual int RowCount() = 0;
    virtual TPingTrackRow Row(int row) = 0;
    virtual void SetCell(int row, TPingTrackColumn column, const QString &text) = 0;
    virtual void SetImage(int row, int image) = 0;
    virtual void Notify(const QString &text) = 0;
    // The pause between rounds; Stop ends it at once.
    virtual void Pause(qint64 ms) = 0;
};

// The text handed to the notifications when a server stays down.
QString PingTrackNotifyText(const QString &server, const QString &address, qint64 count, qint64 waitSeconds);

// The IP monitor: every server of the list pinged once per round, one at a
// time, on the calling thread (names are looked up on it too), for one round,
// NBOfRepeat rounds or until Stop, with a pause between rounds. Returns the
// number of rounds run.
class TPingTrack final {
public:
    explicit TPingTrack(TPingTrackReport &report);
    Q_DISABLE_COPY_MOVE(TPingTrack)

    int Run(const TPingTrackSettings &settings, const std::function<bool()> &stop);

private:
    void ProbeRow(class TSimplePing &probe, int row);

    TPingTrackReport &m_report;
    TPingTrackSettings m_settings;
    std::function<bool()> m_stop;
};
