#include "portscan/PortList.h"

#include <QRegularExpression>

#include <algorithm>

namespace qvx {
namespace {

constexpr int LastPort = 65535;

// A port number as typed; -1 when it is not one (out of range included).
int PortNumber(const QString &text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 1 && number <= LastPort ? number : -1;
}

} // namespace

QString ParsePorts(const QString &text, std::vector<int> *ports) {
    static const QRegularExpression part(QStringLiteral("^([0-9]*)(-?)([0-9]*)$"));
    std::vector<int> found;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &given : parts) {
        const QString piece = given.trimmed();
        const QRegularExpressionMatch match = part.match(piece);
        const bool range = match.hasMatch() && !match.captured(2).isEmpty();
        if (!match.hasMatch() || piece.isEmpty() || piece == QLatin1String("-") ||
            (!range && match.captured(1).isEmpty()))
            return QStringLiteral("'") + piece +
                   QStringLiteral("' is not a port or a range of ports (as 80, 1-1024 or 22,80,443)");
        const QString firstText = match.captured(1).isEmpty() ? QStringLiteral("1") : match.captured(1);
        const QString lastText = !range                        ? firstText
                                 : match.captured(3).isEmpty() ? QString::number(LastPort)
                                                               : match.captured(3);
        const int first = PortNumber(firstText), last = PortNumber(lastText);
        for (const auto &[number, written] : {std::pair{first, firstText}, std::pair{last, lastText}})
            if (number < 0)
                return QStringLiteral("port ") + written + QStringLiteral(" is out of range (1-65535)");
        if (first > last)
            return QStringLiteral("port range ") + piece + QStringLiteral(" is backwards (did you mean ") +
                   lastText + QLatin1Char('-') + firstText + QStringLiteral("?)");
        for (int port = first; port <= last; ++port)
            found.push_back(port);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    *ports = std::move(found);
    return QString();
}

} // namespace qvx
