#pragma once

#include "dns/DnsCodec.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TFastDNSQuery;

// The process-wide cache of host names to addresses that the Whois, Finger,
// Ping, Trace Route and Time tools use: one entry per name (lower-cased) and
// family, the address found for it and how often it was asked for. IPv4 and
// IPv6 addresses are kept apart: a tool asks for the family it needs and never
// gets the other one (IPv4 when it does not say).
// Entries are appended in the order of their first successful lookup and
// never removed; the cache is not saved.
//
// Safe to use from any thread: a tool's worker resolves through it from its
// own thread. A name not cached yet is looked up with one A (or AAAA) question
// to the DNS server, on a lookup thread of its own; the main thread keeps serving its
// events while it waits, another thread just waits. The DNS cache window shows
// the entries, told of changes by the two signals.
class TDnsCache final : public QObject {
    Q_OBJECT

public:
    struct TEntry {
        QString Host;
        QString Address;
        int Requested = 0;
        dns::TFamily Family = dns::TFamily::IPv4;
    };

    explicit TDnsCache(QObject *parent = nullptr);
    // Shuts down first: pending lookups are cancelled and waited for.
    ~TDnsCache() override;
    Q_DISABLE_COPY_MOVE(TDnsCache)

    // The cache of the running program (the first one created), or null.
    static TDnsCache *Instance();

    // The dotted address for `host`, or an empty text when none was found.
    // Returns within about the time-out; at once when `stopRequested` turns
    // true while it waits (asked every few milliseconds), or after Shutdown.
    QString ResolveHost(const QString &host, const std::function<bool()> &stopRequested = {});
    // The same for the family asked: an address of that family is returned
    // as it is, one of the other family gives an empty text, a name its
    // cached (or looked up) address of that family.
    QString ResolveHost(const QString &host, dns::TFamily family,
                        const std::function<bool()> &stopRequested = {});
    // For a tool that reaches servers of either family: the IPv4 address
    // when the host has one (as every tool was given before), else its IPv6
    // one (an IPv6 address, a name with IPv6 addresses only).
    QString ResolveHostEitherFamily(const QString &host, const std::function<bool()> &stopRequested = {});

    // The options LocalDNS and LocalDNSTimeOut ("DNS request Timeout (ms)").
    void SetLocalDNS(const QString &server);
    QString LocalDNS() const;
    // A time-out below 1 ms falls back to the default of 2000.
    void SetLocalDNSTimeOut(int ms);
    int LocalDNSTimeOut() const;

    // True when the part after the last "." is a number from 0 to 255 of at
    // most three characters: every dotted IPv4 address, and any name whose last
    // label is such a number.
    static bool IsNumericAddress(const QString &text);
    // True for an IPv6 address text (brackets and a zone allowed).
    static bool IsIPv6Address(const QString &text);
    // Index of `name`'s IPv4 (or `family`) entry in the order of the
    // entries, -1 when it is not cached.
    int FindEntry(const QString &name) const;
    int FindEntry(const QString &name, dns::TFamily family) const;
    // Appends an entry for `name` and `address` (of the address's family),
    // "Requested" 1; returns its index.
    int AddEntry(const QString &name, const QString &address);
    // Looks `name` up with a lookup thread and adds it when found.
    QString LookupAndAdd(const QString &name, const std::function<bool()> &stopRequested = {});
    QString LookupAndAdd(const QString &name, dns::TFamily family,
                         const std::function<bool()> &stopRequested = {});

    int Count() const;
    TEntry Entry(int index) const;

    // For the close path: every pending lookup is cancelled (its requester
    // gets an empty answer at once), later lookups are refused, and the lookup
    // threads are waited for, at most `timeoutMs` in all. True when every one
    // has ended. Any thread; cached names still resolve afterwards.
    bool Shutdown(int timeoutMs = 2000);
    bool IsShutDown() const;
    // Lookup threads still running.
    int PendingLookups() const;

Q_SIGNALS:
    // From the thread that changed the cache; the window's slots run on its own.
    void EntryAdded(int index);
    void EntryCounted(int index, int requested);

private:
    // Adds under the lock; the index, and whether the name was there already.
    int AddLocked(const QString &name, const QString &address, dns::TFamily family, bool *existed);
    QString WaitForLookup(TFastDNSQuery &lookup, const std::function<bool()> &stopRequested);

    mutable std::mutex m_mutex;
    std::vector<TEntry> m_entries;
    // Entry of each name, one table per family.
    QHash<QString, int> m_index[2];
    QString m_localDns;
    int m_timeoutMs = 2000;
    bool m_shutDown = false;
    std::vector<std::shared_ptr<TFastDNSQuery>> m_pending;
};
