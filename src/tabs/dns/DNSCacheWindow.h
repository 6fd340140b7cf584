#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidgetItem;
class TDnsCache;
class TListView;

// The DNS cache window: shows the process-wide cache of host names to
// addresses (TDnsCache), one row per name (lower-cased) and family (an IPv6
// address in its RFC 5952 form), the address found for it and how often it
// was asked for. The window owns its cache; the first one
// created is the program's (TDnsCache::Instance()).
class TTDNSCache final : public QWidget {
    Q_OBJECT

public:
    explicit TTDNSCache(QWidget *parent = nullptr);
    ~TTDNSCache() override;

    // The window of the running program (the first one created), or null.
    static TTDNSCache *Instance();
    TDnsCache *Cache() const { return m_cache.get(); }

    // The cache's own calls (TDnsCache), kept here for the window's users;
    // FindEntry and AddEntry give the row in the list. Shutdown is the close
    // path's: it cancels and waits for every pending lookup.
    QString ResolveHost(const QString &host, const std::function<bool()> &stopRequested = {});
    void SetLocalDNS(const QString &server);
    QString LocalDNS() const;
    void SetLocalDNSTimeOut(int ms);
    int LocalDNSTimeOut() const;
    static bool IsNumericAddress(const QString &text);
    int FindEntry(const QString &name) const;
    int AddEntry(const QString &name, const QString &address);
    QString LookupAndAdd(const QString &name);
    bool Shutdown(int timeoutMs = 2000);

    // "Show DNS cache Windows...": brings the window up, the first time
    // centred on `owner` (the main window).
    void ShowCache(QWidget *owner = nullptr);

    TListView *LVDNSCache = nullptr;

private:
    void ShowAdded(int index);
    void ShowCounted(int index, int requested);

    std::unique_ptr<TDnsCache> m_cache;
    bool m_placed = false;
    // Row of each entry by its index in the cache. Rows are held by item, not
    // by position: the list may be re-sorted by a header click.
    std::vector<QTreeWidgetItem *> m_rows;
    std::vector<int> m_shownCounts;
};
