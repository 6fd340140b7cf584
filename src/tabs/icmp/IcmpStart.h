#pragma once

#include <QString>

class QPushButton;
class TStatusBar;
class TToolHost;

// What the Start of an ICMP tab checks and resolves before its worker exists.
namespace qvx::icmpstart {

// True when a Start resolves through the DNS cache: its option is on and the
// program has a DNS cache (a window made without one resolves in the worker).
bool UsesCache(bool option);

// The host of a Start, through the DNS cache when `useCache` is set: an
// address (a name's IPv4 one when it has one, else its IPv6 one), shown in
// the resolved panel. `word` names the tool in the texts
// ("Ping": "Resolving host to Ping '...'...", "Host to Ping '...' not found").
// Empty when the Start must end: the host was not found, or Stop was pressed
// or the window closed while the cache waited (the status says which). Without
// the cache the host comes back as typed.
QString ResolveHost(TToolHost *host, bool useCache, const QString &typed, const QString &word,
                    QPushButton *stop, TStatusBar *statusBar, int statusPanel, int resolvedPanel);

} // namespace qvx::icmpstart
