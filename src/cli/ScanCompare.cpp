#include "cli/ScanCompare.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace cli {

QString ReadEarlierScan(const QString &path, TEarlierScan *scan) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Error : cannot read '") + path + QStringLiteral("': ") + file.errorString();
    TEarlierScan read;
    bool summary = false;
    int lineNumber = 0;
    // One object a line; a scan's output is small (one line per open port).
    while (!file.atEnd()) {
        ++lineNumber;
        const QByteArray line = file.readLine(1024 * 1024).trimmed();
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (!document.isObject())
            return QStringLiteral("Error : '") + path + QStringLiteral("' line ") +
                   QString::number(lineNumber) + QStringLiteral(" is not a JSON object of a scan");
        const QJsonObject object = document.object();
        const QString type = object.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("port")) {
            read.OpenPorts.insert(object.value(QStringLiteral("port")).toInt());
        } else if (type == QLatin1String("summary") &&
                   object.value(QStringLiteral("command")).toString() == QLatin1String("scan")) {
            summary = true;
            read.Host = object.value(QStringLiteral("host")).toString();
            read.StartPort = object.value(QStringLiteral("start")).toInt();
            read.StopPort = object.value(QStringLiteral("stop")).toInt();
        }
    }
    if (!summary)
        return QStringLiteral("Error : '") + path +
               QStringLiteral("' holds no scan summary (the --json output of a whole scan is needed)");
    *scan = read;
    return QString();
}

TScanChanges CompareScans(const TEarlierScan &earlier, int startPort, int stopPort,
                          const QSet<int> &openNow) {
    const int low = std::max(startPort, earlier.StartPort);
    const int high = std::min(stopPort, earlier.StopPort);
    TScanChanges changes;
    for (const int port : openNow)
        if (port >= low && port <= high && !earlier.OpenPorts.contains(port))
            changes.NewlyOpen << port;
    for (const int port : earlier.OpenPorts)
        if (port >= low && port <= high && !openNow.contains(port))
            changes.NoLongerOpen << port;
    std::sort(changes.NewlyOpen.begin(), changes.NewlyOpen.end());
    std::sort(changes.NoLongerOpen.begin(), changes.NoLongerOpen.end());
    return changes;
}

} // namespace cli
