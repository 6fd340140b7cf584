#include "core/ScanCompare.h"

#include "icmp/IPScanTargets.h"
#include "portscan/PortList.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace qvx {

using ipscan::AddressNumber;
using ipscan::BlocksHold;
using ipscan::SortAddresses;

QString ReadEarlierRun(const QString &path, const QString &command,
                       const std::function<void(const QJsonObject &)> &take) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Error : cannot read '") + path + QStringLiteral("': ") + file.errorString();
    bool summary = false;
    int lineNumber = 0;
    // One object a line; a run's output is small (one line per result).
    while (!file.atEnd()) {
        ++lineNumber;
        const QByteArray line = file.readLine(1024 * 1024).trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject())
            return QStringLiteral("'") + path + QStringLiteral("' line ") + QString::number(lineNumber) +
                   QStringLiteral(" is not a JSON object of a ") + command;
        const QJsonObject object = document.object();
        summary = summary || (object.value(QStringLiteral("type")).toString() == QLatin1String("summary") &&
                              object.value(QStringLiteral("command")).toString() == command);
        take(object);
    }
    if (!summary)
        return QStringLiteral("'") + path + QStringLiteral("' holds no ") + command +
               QStringLiteral(" summary (the --json output of a whole ") + command +
               QStringLiteral(" is needed)");
    return QString();
}

QString ReadEarlierScan(const QString &path, TEarlierScan *scan) {
    TEarlierScan read;
    const QString reason = ReadEarlierRun(path, QStringLiteral("scan"), [&read](const QJsonObject &object) {
        const QString type = object.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("port")) {
            read.OpenPorts.insert(object.value(QStringLiteral("port")).toInt());
        } else if (type == QLatin1String("summary")) {
            read.Host = object.value(QStringLiteral("host")).toString();
            // "ports" as asked; an earlier scan without it tried start to stop.
            std::vector<int> ports;
            const QString asked = object.value(QStringLiteral("ports")).toString();
            if (asked.isEmpty() || !ParsePorts(asked, &ports).isEmpty()) {
                ports.clear();
                for (int port = object.value(QStringLiteral("start")).toInt();
                     port >= 1 && port <= object.value(QStringLiteral("stop")).toInt(); ++port)
                    ports.push_back(port);
            }
            read.Ports = QSet<int>(ports.begin(), ports.end());
        }
    });
    if (reason.isEmpty())
        *scan = read;
    return reason;
}

TScanChanges CompareScans(const TEarlierScan &earlier, const std::vector<int> &portsNow,
                          const QSet<int> &openNow) {
    const QSet<int> triedNow(portsNow.begin(), portsNow.end());
    const auto bothTried = [&](int port) { return triedNow.contains(port) && earlier.Ports.contains(port); };
    TScanChanges changes;
    for (const int port : openNow)
        if (bothTried(port) && !earlier.OpenPorts.contains(port))
            changes.NewlyOpen << port;
    for (const int port : earlier.OpenPorts)
        if (bothTried(port) && !openNow.contains(port))
            changes.NoLongerOpen << port;
    std::sort(changes.NewlyOpen.begin(), changes.NewlyOpen.end());
    std::sort(changes.NoLongerOpen.begin(), changes.NoLongerOpen.end());
    return changes;
}

QString ReadEarlierIPScan(const QString &path, TEarlierIPScan *scan) {
    TEarlierIPScan read;
    QString problem;
    const QString reason =
        ReadEarlierRun(path, QStringLiteral("ipscan"), [&read, &problem, &path](const QJsonObject &object) {
            const QString type = object.value(QStringLiteral("type")).toString();
            if (type == QLatin1String("host")) {
                read.Live.insert(object.value(QStringLiteral("address")).toString());
            } else if (type == QLatin1String("summary")) {
                if (object.value(QStringLiteral("interrupted")).toBool())
                    problem = QStringLiteral("'") + path +
                              QStringLiteral("' is an interrupted IP scan: what it did not probe is unknown");
                for (const QJsonValue &value : object.value(QStringLiteral("ranges")).toArray()) {
                    const QJsonObject given = value.toObject();
                    const QString firstText = given.value(QStringLiteral("first")).toString();
                    const QString lastText = given.value(QStringLiteral("last")).toString();
                    const std::optional<quint32> first = AddressNumber(firstText);
                    const std::optional<quint32> last = AddressNumber(lastText);
                    const std::optional<qvx::ipscan::TAddress6> first6 =
                        qvx::ipscan::ParseAddress6(firstText);
                    const std::optional<qvx::ipscan::TAddress6> last6 = qvx::ipscan::ParseAddress6(lastText);
                    if (first && last && *first <= *last)
                        read.Blocks.push_back({*first, *last});
                    else if (first6 && last6 && *first6 <= *last6)
                        read.Blocks6.push_back({*first6, *last6});
                    else if (problem.isEmpty())
                        problem = QStringLiteral("'") + path +
                                  QStringLiteral("' holds a range that is not one: ") +
                                  QString::fromUtf8(QJsonDocument(given).toJson(QJsonDocument::Compact));
                }
            }
        });
    if (!reason.isEmpty())
        return reason;
    if (!problem.isEmpty())
        return problem;
    *scan = read;
    return QString();
}

THostChanges CompareIPScans(const TEarlierIPScan &earlier, const std::vector<TIPScanBlock> &blocks,
                            const std::vector<TIPScanBlock6> &blocks6, const QSet<QString> &liveNow) {
    THostChanges changes;
    for (const QString &address : liveNow)
        if (!earlier.Live.contains(address) && BlocksHold(earlier.Blocks, address, earlier.Blocks6))
            changes.CameUp << address;
    for (const QString &address : earlier.Live)
        if (!liveNow.contains(address) && BlocksHold(blocks, address, blocks6))
            changes.WentAway << address;
    SortAddresses(changes.CameUp);
    SortAddresses(changes.WentAway);
    return changes;
}

} // namespace qvx
