#include "query/WhoisServer.h"

#include "core/Fonctionschaine.h"

QString DerivedWhoisServer(const QString &query) {
    return QStringLiteral("whois.nic.") + DroiteDroite(QStringLiteral("."), query);
}
