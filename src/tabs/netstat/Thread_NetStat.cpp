#include "tabs/netstat/Thread_NetStat.h"

#include "core/LogCategories.h"
#include "netstat/Usenetstatdll.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QHeaderView>

namespace U = Usenetstatdll;

// Every report call is one main-thread step; the worker waits for each.
class Thread_NetStat::Report final : public TNetStatReport {
public:
    explicit Report(Thread_NetStat &worker) : m_worker(worker) {}

    void ClearConnections() override {
        m_worker.Synchronize([this] {
            if (m_worker.LV_NETSTAT)
                m_worker.LV_NETSTAT->ClearRows();
        });
    }
    void AddConnections(const QList<QStringList> &rows) override {
        m_worker.Synchronize([this, &rows] { AppendConnectionRows(m_worker.LV_NETSTAT, rows); });
    }
    void ConnectionsDone(int shown, int total) override {
        const QString countLine = TNetStatRefresh::CountLine(shown, total);
        m_worker.Synchronize([this, &countLine] {
            RestoreUserSort(m_worker.LV_NETSTAT);
            if (m_worker.StatusBar)
                m_worker.StatusBar->SetPanelText(kStatusPanel, countLine);
        });
    }
    void ShowCounters(TCounterGroup group, const QList<QStringList> &rows) override {
        m_worker.Synchronize([this, group, &rows] { ShowCounterRows(m_worker.CounterList(group), rows); });
    }
    void SetStatus(const QString &text) override { m_worker.SetStatus(text); }

private:
    Thread_NetStat &m_worker;
};

Thread_NetStat::Thread_NetStat(const TNetStatSettings &settings, QObject *parent)
    : TToolThread(parent), m_settings(settings) {
    setObjectName(QStringLiteral("Thread_NetStat"));
    StatusPanel = kStatusPanel;
    // The library's objects are made here, on the main thread; the tab only
    // makes a worker once every export is bound.
    if (U::INITDATA && U::GetNetStatError) {
        U::INITDATA();
        m_dataCreated = true;
        m_initError = U::NetStatErrorText();
        if (!m_initError.isEmpty())
            qCWarning(lcNetStat) << "INITDATA failed:" << m_initError;
    }
}

Thread_NetStat::~Thread_NetStat() {
    // A worker refused before it ran still owes the library its FREEDATA.
    FreeData();
}

void Thread_NetStat::FreeData() {
    if (!m_dataCreated)
        return;
    m_dataCreated = false;
    if (U::FREEDATA)
        U::FREEDATA();
}

TListView *Thread_NetStat::CounterList(TCounterGroup group) const {
    switch (group) {
    case TCounterGroup::UDP:
        return UDPSTAT;
    case TCounterGroup::TCP:
        return TCPSTAT;
    case TCounterGroup::IP:
        return IPSTAT;
    case TCounterGroup::ICMP:
        return ICMPSTAT;
    }
    return nullptr;
}

void Thread_NetStat::Execute() {
    if (!m_initError.isEmpty()) {
        SetStatus(m_initError);
    } else if (m_dataCreated) {
        Report report(*this);
        TNetStatRefresh refresh(report, m_settings);
        Succeeded = refresh.Run([this] { return Terminated(); },
                                [this](int seconds) { WaitEventFor(qint64(seconds) * 1000); });
    }
    FreeData();
}

void Thread_NetStat::ShowCounterRows(TListView *list, const QList<QStringList> &rows) {
    if (!list)
        return;
    if (list->RowCount() == 0) {
        for (const QStringList &row : rows)
            list->AddRow(row);
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (!item) {
            // The library gave more rows than the list holds: they go below.
            list->AddRow(rows[i]);
            continue;
        }
        for (int column = 0; column < rows[i].size(); ++column)
            if (item->text(column) != rows[i][column])
                item->setText(column, rows[i][column]);
    }
}

void Thread_NetStat::AppendConnectionRows(TListView *list, const QList<QStringList> &rows) {
    if (!list)
        return;
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const QStringList &row : rows)
        items.append(new QTreeWidgetItem(row));
    // Appended unsorted and unpainted: the user's sort is applied once, after the last batch.
    list->setUpdatesEnabled(false);
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

void Thread_NetStat::RestoreUserSort(TListView *list) {
    if (list && list->header()->isSortIndicatorShown())
        list->sortItems(list->header()->sortIndicatorSection(), list->header()->sortIndicatorOrder());
}
