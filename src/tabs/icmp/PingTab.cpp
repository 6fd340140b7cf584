#include "tabs/icmp/PingTab.h"

#include "icmp/IcmpInput.h"
#include "tabs/icmp/IcmpStart.h"
#include "tabs/icmp/Thread_Ping.h"
#include "ui/Controls.h"
#include "ui/DesignedSize.h"
#include "ui/Glyphs.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TPerformanceGraph.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace qvx::controls;

namespace {

QLabel *Picture(QWidget *parent, const char *name, int glyph) {
    QLabel *label = Label(parent, name, QString());
    label->setPixmap(qvx::Glyph(glyph).pixmap(16, 16));
    return label;
}

} // namespace

TPingTab::TPingTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::Ping, host, parent) {
    setObjectName(QStringLiteral("TabSheet8"));
    Label14 = Label(this, "Label14", QStringLiteral("Host / IP :"));
    Label15 = Label(this, "Label15", QStringLiteral("Size (bytes) :"));
    Label16 = Label(this, "Label16", QStringLiteral("Timeout (ms) :"));
    PingCB = HistoryBox(this, "PingCB");
    PingS = Edit(this, "PingS", QStringLiteral("56"));
    PingT = Edit(this, "PingT", QStringLiteral("500"));
    PingStart = Button(this, "PingStart", QStringLiteral("&Start"), 21);
    PingStop = Button(this, "PingStop", QStringLiteral("&Stop"), 22);
    PingClear = Button(this, "PingClear", QStringLiteral("&Clear"), 17);
    Ani5 = Animation(this, "Ani5");
    lvPing = ListView(this, "lvPing",
                      {QStringLiteral("NB"), QStringLiteral("IP Address"), QStringLiteral("Bytes"),
                       QStringLiteral("Time"), QStringLiteral("TTL")},
                      {40, 100, 80, 80, 50});
    PLabelsend = Label(this, "PLabelsend", QStringLiteral("0"));
    PLabelreceived = Label(this, "PLabelreceived", QStringLiteral("0"));
    PLabellost = Label(this, "PLabellost", QStringLiteral("0"));
    PLabelmin = Label(this, "PLabelmin", QStringLiteral("0"));
    PLabelmax = Label(this, "PLabelmax", QStringLiteral("0"));
    PLabelmoy = Label(this, "PLabelmoy", QStringLiteral("0"));
    IMG_PINGBlue = Picture(this, "IMG_PINGBlue", 11);
    IMG_PINGGreen = Picture(this, "IMG_PINGGreen", 15);
    IMG_PINGRed = Picture(this, "IMG_PINGRed", 16);
    PingStatusBar = StatusBar(this, "PingStatusBar");
    PingStatusBar->AddLabel(QStringLiteral("Resolved"));
    PingStatusBar->AddText(90, Qt::AlignHCenter);
    PingStatusBar->AddGauge(70);
    PingPerformanceGraph = new TPerformanceGraph;
    PingPerformanceGraph->setObjectName(QStringLiteral("PingPerformanceGraph"));
    PingPerformanceGraph->SetForeColor(QColor(0, 255, 0));
    PingPerformanceGraph->SetGridSize(2);
    PingPerformanceGraph->SetStepSize(2);
    PingStatusBar->AddWidget(PingPerformanceGraph, 100);
    PingStatusBar->AddLabel(QStringLiteral("Status"));
    PingStatusBar->AddText();

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label14, 0, 0);
    inputs->addWidget(PingCB, 0, 1, 1, 3);
    inputs->addWidget(Ani5, 0, 4, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->addWidget(Label15, 1, 0);
    inputs->addWidget(PingS, 1, 1);
    inputs->addWidget(Label16, 1, 2, Qt::AlignRight);
    inputs->addWidget(PingT, 1, 3, Qt::AlignLeft);
    inputs->setColumnStretch(3, 1);

    // Statistics: counters with their pictures, then the times.
    auto *stats = new QGridLayout;
    stats->setHorizontalSpacing(6);
    const QList<std::tuple<QLabel *, QLabel *, QString>> counters = {
        {IMG_PINGBlue, PLabelsend, QStringLiteral("Send :")},
        {IMG_PINGGreen, PLabelreceived, QStringLiteral("Received :")},
        {IMG_PINGRed, PLabellost, QStringLiteral("Lost :")}};
    const QList<std::pair<QLabel *, QString>> times = {{PLabelmin, QStringLiteral("Min :")},
                                                       {PLabelmax, QStringLiteral("Max :")},
                                                       {PLabelmoy, QStringLiteral("Med :")}};
    for (int i = 0; i < 3; ++i) {
        const auto &[picture, value, caption] = counters[i];
        stats->addWidget(picture, i, 0);
        stats->addWidget(new QLabel(caption, this), i, 1);
        value->setMinimumWidth(qvx::Designed(70));
        stats->addWidget(value, i, 2);
        stats->addWidget(new QLabel(times[i].second, this), i, 3);
        times[i].first->setMinimumWidth(qvx::Designed(40));
        stats->addWidget(times[i].first, i, 4);
    }

    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addSpacing(8);
    top->addLayout(stats);
    top->addLayout(ButtonColumn(PingStart, PingStop, PingClear));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvPing, 1);
    layout->addWidget(PingStatusBar);

    connect(PingStart, &QPushButton::clicked, this, &TPingTab::PingStartClick);
    connect(PingStop, &QPushButton::clicked, this, &TPingTab::PingStopClick);
    connect(PingClear, &QPushButton::clicked, this, &TPingTab::PingClearClick);

    QMenu *popup = MakePopup("PingPopup", {this, lvPing->viewport()});
    QMenu *count = SubMenu(popup, "NumberofPing1", Act("Act_PingNBPTD")->text());
    SubMenu(count, "PingCurrent1", Act("Act_PingCurr")->text())->addAction(Act("Act_PingCurrVal"));
    count->addSeparator();
    for (const char *name : {"Act_PingNB1", "Act_PingNB5", "Act_PingNB10", "Act_PingNB20", "Act_PingNB50",
                             "Act_PingNB100", "Act_PingNB500"})
        count->addAction(Act(name));
    popup->addActions(
        {Act("Act_PingDNFP"), Act("Act_DNS_CACHE_Ping"), Act("Act_EXP_Ping"), Act("Act_PingClear")});
}

void TPingTab::PingStartClick() {
    // The numbers are checked before anything changes, so a typing error
    // neither clears the last result nor leaves the tab half started.
    QString refusal;
    const std::optional<int> size =
        CheckIcmpNumber(PingS->text(), IcmpSizeFieldFor(PingCB->currentText()), &refusal);
    const std::optional<int> timeout =
        size ? CheckIcmpNumber(PingT->text(), IcmpTimeoutField, &refusal) : std::nullopt;
    const std::optional<int> count =
        timeout ? CheckIcmpNumber(Host()->OptionText("Ping", "PingNB", QStringLiteral("20")), IcmpCountField,
                                  &refusal)
                : std::nullopt;
    const std::optional<int> ttl =
        count ? CheckIcmpNumber(Host()->OptionText("Ping", "PingTTL", QStringLiteral("64")), IcmpTtlField,
                                &refusal)
              : std::nullopt;
    if (!ttl && !PingCB->currentText().isEmpty()) {
        PingStatusBar->SetPanelText(StatusPanel, QStringLiteral("Error : ") + refusal);
        return;
    }
    if (!Host()->CheckStartInput(Tool(), PingCB, Host()->OptionChecked("Ping", "AlwaysClearPing", true),
                                 PingClear, PingStatusBar, StatusPanel, Ani5))
        return;
    Host()->SetRunning(Tool(), true);
    QAction *cacheOption = Act("Act_DNS_CACHE_Ping");
    const bool useCache = qvx::icmpstart::UsesCache(cacheOption && cacheOption->isChecked());
    const QString host =
        qvx::icmpstart::ResolveHost(Host(), useCache, PingCB->currentText(), QStringLiteral("Ping"), PingStop,
                                    PingStatusBar, StatusPanel, ResolvedPanel);
    if (host.isEmpty()) {
        Host()->AbandonStart(Tool());
        return;
    }
    if (TToolThread *substitute = Host()->MakeWorker(Tool())) {
        Host()->StartWorker(Tool(), substitute);
        return;
    }
    auto *worker = new Thread_Ping;
    worker->PingSize = *size;
    worker->PingTimeOut = *timeout;
    worker->Host = host;
    worker->NBofPingToDo = *count;
    worker->TimeToLive = *ttl;
    worker->DoNotFragmentPaket = Host()->OptionChecked("Ping", "DoNotFragPing", false);
    worker->Label_Min = PLabelmin;
    worker->Label_Max = PLabelmax;
    worker->Label_Moy = PLabelmoy;
    worker->Label_Send = PLabelsend;
    worker->Label_Received = PLabelreceived;
    worker->Label_Lost = PLabellost;
    worker->UseListView = lvPing;
    worker->StatusBar = PingStatusBar;
    worker->StatusPanel = StatusPanel;
    worker->ResolvedPanel = ResolvedPanel;
    worker->GaugePanel = GaugePanel;
    worker->PingGraph = PingPerformanceGraph;
    worker->UseDNSCache = useCache;
    Host()->StartWorker(Tool(), worker);
}

TToolControls TPingTab::Controls() const {
    TToolControls c;
    c.start = PingStart;
    c.stop = PingStop;
    c.animation = Ani5;
    c.statusBar = PingStatusBar;
    c.statusPanel = StatusPanel;
    c.resolvedPanel = ResolvedPanel;
    c.list = lvPing;
    c.history = {PingCB};
    return c;
}

void TPingTab::SetRunning(bool running) {
    SwitchRunning({Label14, Label15, Label16, PingS, PingT, PingCB, PingClear}, PingStart, PingStop, running);
}

QList<QWidget *> TPingTab::EnterBoxes() const {
    return {PingCB, PingS, PingT};
}

void TPingTab::PingStopClick() {
    Host()->StopWorker(TTool::Ping);
}

void TPingTab::PingClearClick() {
    PingStatusBar->SetPanelText(StatusPanel, QString());
    PingStatusBar->SetPanelText(ResolvedPanel, QString());
    // A wide black bar pushes the old bars out of the graph.
    PingPerformanceGraph->SetStepSize(50);
    PingPerformanceGraph->AddPoint(Qt::black, 0);
    PingPerformanceGraph->Update();
    PingPerformanceGraph->SetStepSize(2);
    PingPerformanceGraph->Update();
    lvPing->ClearRows();
}
