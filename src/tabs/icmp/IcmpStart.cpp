#include "tabs/icmp/IcmpStart.h"

#include "dns/DnsCache.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TStatusBar.h"

#include <QPushButton>

namespace qvx::icmpstart {

bool UsesCache(bool option) {
    return option && TDnsCache::Instance();
}

QString ResolveHost(TToolHost *host, bool useCache, const QString &typed, const QString &word,
                    QPushButton *stop, TStatusBar *statusBar, int statusPanel, int resolvedPanel) {
    TDnsCache *cache = TDnsCache::Instance();
    if (!useCache || !cache)
        return typed;
    statusBar->SetPanelText(statusPanel, QStringLiteral("Resolving host to ") + word + QStringLiteral(" '") +
                                             typed + QStringLiteral("'..."));
    // The echo tools speak both families: a name's IPv4 address when it has
    // one, as before, else its IPv6 one; an IPv6 address as it is.
    const QString address = cache->ResolveHostEitherFamily(typed);
    // The cache keeps the window serving its events while it waits: Stop may
    // have been pressed meanwhile, or the window closed, and then no run starts.
    if (!stop->isEnabled() || host->ShuttingDown()) {
        statusBar->SetPanelText(statusPanel, QStringLiteral("Stopped"));
        return QString();
    }
    if (address.isEmpty()) {
        statusBar->SetPanelText(statusPanel, QStringLiteral("Host to ") + word + QStringLiteral(" '") +
                                                 typed + QStringLiteral("' not found"));
        return QString();
    }
    statusBar->SetPanelText(resolvedPanel, address);
    return address;
}

} // namespace qvx::icmpstart
