#include "tabs/time/TimeTab.h"

#include "core/LogCategories.h"
#include "dns/DnsCache.h"
#include "time/SystemClock.h"
#include "time/TimeProtocol.h"
#include "time/TimeQueries.h"
#include "time/TimeTexts.h"
#include "time/Timeservlist.h"
#include "ui/Controls.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace qvx::controls;

namespace {

constexpr qint64 NsPerSecond = 1000000000;

// Whole seconds of the wall clock, floored, and the milliseconds left until
// the next one begins.
qint64 FloorSeconds(qint64 ns) {
    return ns / NsPerSecond - (ns % NsPerSecond < 0 ? 1 : 0);
}

int MsToNextSecond(qint64 ns) {
    const qint64 intoSecond = ns - FloorSeconds(ns) * NsPerSecond;
    return int((NsPerSecond - intoSecond) / 1000000) + 1;
}

} // namespace

TTimeTab::TTimeTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::Time, host, parent) {
    setObjectName(QStringLiteral("TabSheet18"));
    Label10 = Label(this, "Label10", QStringLiteral("Server :"));
    TimeServer = HistoryBox(this, "TimeServer");
    TimeServer->setMaxVisibleItems(20);
    TimeADDSERV = Button(this, "TimeADDSERV", QStringLiteral("&Add server"));
    TimeDELSERV = Button(this, "TimeDELSERV", QStringLiteral("&Delete selected servers"));
    Label20 = Label(this, "Label20", QStringLiteral("Timeout (ms) :"));
    TimeTimeout = Edit(this, "TimeTimeout", QStringLiteral("4000"));
    LabelMoyDiff = Label(this, "LabelMoyDiff", QStringLiteral("Average difference :"));
    MoyDiff = Edit(this, "MoyDiff", QString(), 0);
    MoyDiff->setReadOnly(true);
    TimeStart = Button(this, "TimeStart", QStringLiteral("&Start"), 21);
    TimeStop = Button(this, "TimeStop", QStringLiteral("&Stop"), 22);
    TimeClear = Button(this, "TimeClear", QStringLiteral("&Clear"), 17);
    SetTimeBtn = Button(this, "SetTimeBtn", QStringLiteral("&Set Time"), 25);
    Ani9 = Animation(this, "Ani9");
    lvTime = ListView(this, "lvTime",
                      {QStringLiteral("Server"), QStringLiteral("IP Address"),
                       QStringLiteral("Returned UNC Time (Coordinated Universal Time)"),
                       QStringLiteral("Returned Local Time"), QStringLiteral("Difference")},
                      {200, 100, 130, 130, 100}, true);
    TimeStatusBar = StatusBar(this, "TimeStatusBar");
    TimeStatusBar->AddLabel(QStringLiteral("Local Time"));
    // The clock is this tab's own: it shows seconds and follows the clock
    // that the tool reads and sets.
    TimeStatusBar->AddText(150, Qt::AlignHCenter);
    TimeStatusBar->AddGauge(70);
    TimeStatusBar->AddLabel(QStringLiteral("Status"));
    TimeStatusBar->AddText();

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label10, 0, 0);
    inputs->addWidget(TimeServer, 0, 1, 1, 3);
    inputs->addWidget(Ani9, 0, 4, Qt::AlignLeft | Qt::AlignVCenter);
    auto *serverButtons = new QHBoxLayout;
    serverButtons->addWidget(TimeADDSERV);
    serverButtons->addWidget(TimeDELSERV);
    serverButtons->addStretch(1);
    inputs->addLayout(serverButtons, 1, 1, 1, 3);
    inputs->addWidget(Label20, 2, 0);
    inputs->addWidget(TimeTimeout, 2, 1);
    inputs->addWidget(LabelMoyDiff, 2, 2, Qt::AlignRight);
    inputs->addWidget(MoyDiff, 2, 3);
    inputs->setColumnStretch(3, 1);
    auto *buttons = ButtonColumn(TimeStart, TimeStop, TimeClear);
    buttons->insertWidget(3, SetTimeBtn);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvTime, 1);
    layout->addWidget(TimeStatusBar);

    connect(TimeADDSERV, &QPushButton::clicked, this, &TTimeTab::TimeADDSERVClick);
    connect(TimeDELSERV, &QPushButton::clicked, this, &TTimeTab::TimeDELSERVClick);
    connect(TimeStart, &QPushButton::clicked, this, &TTimeTab::TimeStartClick);
    connect(TimeStop, &QPushButton::clicked, this, &TTimeTab::TimeStopClick);
    connect(TimeClear, &QPushButton::clicked, this, &TTimeTab::TimeClearClick);
    connect(SetTimeBtn, &QPushButton::clicked, this, &TTimeTab::SetTimeBtnClick);
    MakePopup("TimePopup", {this, lvTime->viewport()})
        ->addActions({Act("Act_DNS_CACHE_Time"), Act("Act_TimeAddAllToCombo"), Act("Act_TimeAddAllAUTO")});

    MakeQueries();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setSingleShot(true);
    // The clock changes on the second: a coarse timer would let it lag.
    m_clockTimer->setTimerType(Qt::PreciseTimer);
    connect(m_clockTimer, &QTimer::timeout, this, &TTimeTab::TickClock);
    TickClock();
}

TTimeTab::~TTimeTab() {
    // The run goes first, while the tab it reports to is whole; its client
    // lets go of any server it is still talking to. The host may be gone
    // already: nothing here may reach it.
    m_queries.reset();
}

TToolControls TTimeTab::Controls() const {
    TToolControls c;
    c.start = TimeStart;
    c.stop = TimeStop;
    c.animation = Ani9;
    c.statusBar = TimeStatusBar;
    c.statusPanel = StatusPanel;
    return c;
}

void TTimeTab::SetRunning(bool running) {
    SwitchRunning(
        {Label10, TimeServer, TimeADDSERV, TimeDELSERV, TimeClear, SetTimeBtn, Label20, TimeTimeout},
        TimeStart, TimeStop, running);
}

QList<QWidget *> TTimeTab::EnterBoxes() const {
    return {};
}

void TTimeTab::MakeQueries() {
    m_queries = std::make_unique<TTimeQueries>(static_cast<TTimeQueryReport &>(*this));
    m_queries->setObjectName(QStringLiteral("TimeQueries"));
}

// --- The server list ----------------------------------------------------------

void TTimeTab::AddTimeServer(const QString &host, bool checked) {
    if (host.isEmpty())
        return;
    QTreeWidgetItem *row = lvTime->AddRow({host, {}, {}, {}, {}});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(ColServer, checked ? Qt::Checked : Qt::Unchecked);
}

void TTimeTab::SettingsRestored() {
    if (Host()->OptionChecked("Time", "TIME_LoadList", true) && TimeServer->count() == 0)
        FillTimeServerCombo();
    if (Host()->OptionChecked("Time", "TIME_AddListAuto", false) && lvTime->topLevelItemCount() == 0)
        AddAllTimeServers();
}

void TTimeTab::FillTimeServerCombo() {
    // What is typed in the box stays.
    const QString typed = TimeServer->currentText();
    TimeServer->addItems(Timeservlist::TimeServers());
    TimeServer->setEditText(typed);
}

void TTimeTab::AddAllTimeServers() {
    lvTime->clear();
    for (const QString &server : Timeservlist::TimeServers())
        AddTimeServer(server, true);
}

void TTimeTab::TimeADDSERVClick() {
    // Blanks around a name are a slip of the keyboard, never part of it.
    const QString host = TimeServer->currentText().trimmed();
    if (host.isEmpty()) {
        TimeStatusBar->SetPanelText(StatusPanel, QStringLiteral("Error : you must enter a server host name"));
        return;
    }
    AddTimeServer(host, true);
}

void TTimeTab::TimeDELSERVClick() {
    // Every selected row, not only the current one.
    qDeleteAll(lvTime->selectedItems());
}

// --- A run over the list ----------------------------------------------------

void TTimeTab::TimeStartClick() {
    if (m_running)
        return;
    if (lvTime->RowCount() == 0) {
        TimeStatusBar->SetPanelText(StatusPanel, QStringLiteral("Error : the server list is empty"));
        return;
    }
    int timeoutMs = 0;
    if (!TTimeQueries::TimeoutFromText(TimeTimeout->text(), &timeoutMs)) {
        TimeStatusBar->SetPanelText(StatusPanel, TTimeQueries::TimeoutErrorText());
        return;
    }
    // Refused while the window closes or the program ends; starts Ani9.
    if (!Host()->CheckStartInput(Tool(), nullptr, false, TimeClear, TimeStatusBar, StatusPanel, Ani9))
        return;
    // A close that was given up (the window is used again) took the run
    // with it: a new one serves from now on.
    if (!m_queries)
        MakeQueries();

    // The list as it stands now: rows keep their places for the whole run,
    // since sorting is off and the add and delete buttons are disabled.
    QList<TTimeServerRow> rows;
    rows.reserve(lvTime->RowCount());
    for (int i = 0; i < lvTime->RowCount(); ++i) {
        const QTreeWidgetItem *item = lvTime->topLevelItem(i);
        rows.append({item->text(ColServer), item->checkState(ColServer) == Qt::Checked});
    }
    // The option is read at each Start; without the program's DNS cache the servers
    // are looked up by the time client itself.
    if (Host()->OptionChecked("DNS Cache", "DNSCacheTime", true) && TDnsCache::Instance())
        m_queries->Resolver = [this](const QString &host) { return ResolveThroughCache(host); };
    else
        m_queries->Resolver = nullptr;

    lvTime->SetSortOnClick(false);
    m_running = true;
    Host()->SetRunning(Tool(), true);
    if (!m_queries->RunTimeQueries(rows, TimeTimeout->text()))
        ShowIdle();
}

void TTimeTab::TimeStopClick() {
    if (!m_queries || !m_running)
        return;
    // The run ends after the current row's status: at once, or as soon as a
    // lookup of the DNS cache returns.
    TimeStop->setEnabled(false);
    m_queries->Stop();
}

void TTimeTab::TimeClearClick() {
    MoyDiff->clear();
    // The average is no longer on show, so the clock cannot be set by it.
    if (m_queries)
        m_queries->ClearAverage();
    // The servers, their addresses and their checks stay.
    for (int row = 0; row < lvTime->RowCount(); ++row)
        for (int column = ColUTC; column <= ColDifference; ++column)
            lvTime->topLevelItem(row)->setText(column, QString());
}

void TTimeTab::SetTimeBtnClick() {
    if (m_queries)
        m_queries->SetClock();
}

QString TTimeTab::ResolveThroughCache(const QString &host) {
    // Called by the run, which may be destroyed, with this tab, while the
    // cache keeps the window serving events during its lookup: nothing of
    // either is touched afterwards unless both are still there. The lookup
    // itself ends at once on Stop, on the host's shutdown, or when either goes.
    TTimeQueries *const run = m_queries.get();
    const QPointer<TTimeTab> self(this);
    const auto over = [&] {
        return !self || m_queries.get() != run || run->StopRequested() || Host()->ShuttingDown();
    };
    // Gone only while the program ends: the server stays unresolved.
    TDnsCache *cache = TDnsCache::Instance();
    // The time client reaches servers of either family.
    const QString address = cache && !over() ? cache->ResolveHostEitherFamily(host, over) : QString();
    if (!self || m_queries.get() != run)
        return QString();
    if (Host()->ShuttingDown()) {
        run->Stop();
        WatchShutdown();
    }
    return address;
}

// --- What the run reports -------------------------------------------------------

void TTimeTab::Status(const QString &text) {
    WatchShutdown();
    TimeStatusBar->SetPanelText(StatusPanel, text);
}

void TTimeTab::Progress(int percent) {
    TimeStatusBar->SetGauge(GaugePanel, percent);
}

void TTimeTab::RowAddress(int row, const QString &address) {
    if (QTreeWidgetItem *item = lvTime->topLevelItem(row))
        item->setText(ColIP, address);
}

void TTimeTab::RowResult(int row, const TTimeRowResult &result) {
    WatchShutdown();
    QTreeWidgetItem *item = lvTime->topLevelItem(row);
    if (!item) {
        qCWarning(lcTime) << "result for a row that is gone:" << row;
        return;
    }
    item->setText(ColIP, result.Address);
    item->setText(ColUTC, result.Utc);
    item->setText(ColLocal, result.Local);
    item->setText(ColDifference, result.Difference);
}

void TTimeTab::Average(const QString &text) {
    MoyDiff->setText(text);
}

void TTimeTab::RunFinished(bool) {
    WatchShutdown();
    ShowIdle();
}

void TTimeTab::ShowIdle() {
    m_running = false;
    Ani9->SetActive(false);
    lvTime->SetSortOnClick(true);
    Host()->SetRunning(Tool(), false);
}

// --- Shutdown -------------------------------------------------------------------

void TTimeTab::WatchShutdown() {
    if (m_endQueued || !Host()->ShuttingDown())
        return;
    m_endQueued = true;
    QMetaObject::invokeMethod(this, &TTimeTab::EndRunForShutdown, Qt::QueuedConnection);
}

void TTimeTab::EndRunForShutdown() {
    if (!m_queries)
        return;
    qCDebug(lcTime) << "shutting down: the time run ends";
    m_queries->Stop();
    // A run stopped inside a lookup of the cache never finishes on its own:
    // it goes with its object.
    m_queries.reset();
    if (m_running)
        ShowIdle();
}

// --- The clock ------------------------------------------------------------------

void TTimeTab::TickClock() {
    const qint64 nowNs = qvx::RealtimeNowNs();
    const TDateTime utc = TimeSecondsToDateTime(FloorSeconds(nowNs) + SecondsFrom1900To1970);
    TimeStatusBar->SetPanelText(ClockPanel, TimeDateTimeText(LocalDateTimeToDateTime(utc)));
    m_clockTimer->start(MsToNextSecond(nowNs));
}
