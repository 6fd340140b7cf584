#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QTreeWidgetItem;
class TListView;

// The DNS cache window: owner of the process-wide cache of host names to IPv4
// addresses that the Whois, Finger, Ping, Trace Route and Time tools use. The
// cache is its list: one row per name (lower-cased), the address found for it
// and how often it was asked for. It only grows and is not saved.
class TTDNSCache final : public QWidget {
    Q_OBJECT

public:
    explicit TTDNSCache(QWidget *parent = nullptr);
    ~TTDNSCache() override;

    // The window of the running program (the first one created), or null.
    static TTDNSCache *Instance();

    // The dotted address for `host`, or an empty text when none was found. UI
    // thread only; a name not cached yet is looked up with one A question to
    // the DNS server, keeping the window responsive while it waits at most
    // about the time-out.
    QString ResolveHost(const QString &host);

    // The options LocalDNS and LocalDNSTimeOut ("DNS request Timeout (ms)").
    void SetLocalDNS(const QString &server) { m_localDns = server; }
    QString LocalDNS() const { return m_localDns; }
    // A time-out below 1 ms falls back to the default of 2000.
    void SetLocalDNSTimeOut(int ms);
    int LocalDNSTimeOut() const { return m_timeoutMs; }

    // True when the part after the last "." is a number from 0 to 255 of at
    // most three characters: every dotted IPv4 address, and any name whose last
    // label is such a number.
    static bool IsNumericAddress(const QString &text);
    // Row of `name` in the list, -1 when it is not cached.
    int FindEntry(const QString &name) const;
    // Appends a row for `name` and `address`, "Requested" 1; returns its row.
    int AddEntry(const QString &name, const QString &address);
    // Looks `name` up with a lookup thread and adds it when found.
    QString LookupAndAdd(const QString &name);

    // "Show DNS cache Windows...": brings the window up, the first time
    // centred on `owner` (the main window).
    void ShowCache(QWidget *owner = nullptr);

    TListView *LVDNSCache = nullptr;

private:
    struct Entry {
        QTreeWidgetItem *Item = nullptr;
        QString Address;
        int Requested = 0;
    };
    // Counts one more use of a cached row and returns its address.
    QString CountHit(Entry &entry);

    QString m_localDns;
    int m_timeoutMs = 2000;
    bool m_placed = false;
    // Name to row, with the row's address and count, so that a hit neither
    // scans the list nor parses its texts. Rows are held by item, not by
    // position: the list may be re-sorted by a header click.
    QHash<QString, Entry> m_index;
};
