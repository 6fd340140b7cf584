#pragma once

#include "netstat/NetStatRefresh.h"
#include "ui/ToolThread.h"

#include <QList>
#include <QString>
#include <QStringList>

class TListView;

// The Net Stats worker: runs TNetStatRefresh on its own thread and shows what
// it reports in the tab's lists through the hand-off. Its construction (on the
// main thread) creates the library's objects (INITDATA); its end, on its own
// thread, destroys them (FREEDATA). A worker that never ran destroys them when
// it is freed.
class Thread_NetStat final : public TToolThread {
    Q_OBJECT

public:
    // Panel of NetStatStatusBar with the count line and the messages.
    static constexpr int kStatusPanel = 1;

    explicit Thread_NetStat(const TNetStatSettings &settings, QObject *parent = nullptr);
    ~Thread_NetStat() override;

    // The tab's lists, set before Resume; the status bar is TToolThread::StatusBar.
    TListView *LV_NETSTAT = nullptr;
    TListView *IPSTAT = nullptr;
    TListView *TCPSTAT = nullptr;
    TListView *UDPSTAT = nullptr;
    TListView *ICMPSTAT = nullptr;

    // The library's failure message of INITDATA, empty when it succeeded.
    QString InitError() const { return m_initError; }

    // Shows `rows` in a counter list: built when the list is empty, otherwise
    // each cell changed only where its text differs (rows keep their order).
    static void ShowCounterRows(TListView *list, const QList<QStringList> &rows);
    // Appends connection rows with painting suspended.
    static void AppendConnectionRows(TListView *list, const QList<QStringList> &rows);
    // Sorts the list again as its user last asked (by a header click), if ever.
    static void RestoreUserSort(TListView *list);

protected:
    void Execute() override;

private:
    class Report;

    void FreeData();
    TListView *CounterList(TCounterGroup group) const;

    const TNetStatSettings m_settings;
    QString m_initError;
    bool m_dataCreated = false;
};
