#pragma once

#include "icmp/IPScan.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What changed between two scans of the same target: the command line's
// --compare and the Port Scan and IP Scan tabs, which keep their last result
// in the same form as the command line's --json output.
namespace qvx {

// Reads an earlier --json output of `command` at `path`: every object goes to
// `take`, in order. On failure (unreadable, not JSON lines, no summary of that
// command) returns the reason.
QString ReadEarlierRun(const QString &path, const QString &command,
                       const std::function<void(const QJsonObject &)> &take);

// An earlier scan, read back from its --json output.
struct TEarlierScan {
    QString Host;
    // The ports it tried.
    QSet<int> Ports;
    QSet<int> OpenPorts;
};

// Reads `path`; on failure returns the reason and leaves `scan` as it was.
QString ReadEarlierScan(const QString &path, TEarlierScan *scan);

// Ports open now and not then, and open then and not now, within the ports
// both scans tried (increasing).
struct TScanChanges {
    QList<int> NewlyOpen;
    QList<int> NoLongerOpen;
};
TScanChanges CompareScans(const TEarlierScan &earlier, const std::vector<int> &portsNow,
                          const QSet<int> &openNow);

// An earlier IP scan, read back from its --json output.
struct TEarlierIPScan {
    std::vector<TIPScanBlock> Blocks;
    std::vector<TIPScanBlock6> Blocks6;
    QSet<QString> Live;
};

// Reads `path`; an IP scan that was interrupted is refused (the addresses it
// did not probe are unknown).
QString ReadEarlierIPScan(const QString &path, TEarlierIPScan *scan);

// Hosts live now and not then, and live then and not now, within the
// addresses both scans swept (in address order).
struct THostChanges {
    QStringList CameUp;
    QStringList WentAway;
};
THostChanges CompareIPScans(const TEarlierIPScan &earlier, const std::vector<TIPScanBlock> &blocks,
                            const std::vector<TIPScanBlock6> &blocks6, const QSet<QString> &liveNow);

} // namespace qvx
