#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace cli {

// An earlier scan, read back from its --json output.
struct TEarlierScan {
    QString Host;
    int StartPort = 0;
    int StopPort = 0;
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
TScanChanges CompareScans(const TEarlierScan &earlier, int startPort, int stopPort, const QSet<int> &openNow);

} // namespace cli
