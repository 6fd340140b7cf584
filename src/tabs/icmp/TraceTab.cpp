#include "tabs/icmp/TraceTab.h"

#include "icmp/IcmpInput.h"
#include "tabs/icmp/IcmpStart.h"
#include "tabs/icmp/Thread_Tracert.h"
#include "ui/Controls.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace qvx::controls;

TTraceTab::TTraceTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::Trace, host, parent) {
    setObjectName(QStringLiteral("TabSheet4"));
    Label11 = Label(this, "Label11", QStringLiteral("Host / IP :"));
    Label12 = Label(this, "Label12", QStringLiteral("Size (bytes) :"));
    Label13 = Label(this, "Label13", QStringLiteral("Timeout (ms) :"));
    TraceCB = HistoryBox(this, "TraceCB");
    TracePingS = Edit(this, "TracePingS", QStringLiteral("56"));
    TracePingT = Edit(this, "TracePingT", QStringLiteral("500"));
    TraceStart = Button(this, "TraceStart", QStringLiteral("&Start"), 21);
    TraceStop = Button(this, "TraceStop", QStringLiteral("&Stop"), 22);
    TraceClear = Button(this, "TraceClear", QStringLiteral("&Clear"), 17);
    Ani4 = Animation(this, "Ani4");
    lvTrace = ListView(this, "lvTrace",
                       {QStringLiteral("Hop"), QStringLiteral("IP Address"), QStringLiteral("Hostname"),
                        QStringLiteral("Time"), QStringLiteral("Error Message")},
                       {40, 110, 200, 70, 150}, true);
    TracertStatusBar = ResolvedStatusBar(this, "TracertStatusBar", ResolvedPanel, StatusPanel);

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label11, 0, 0);
    inputs->addWidget(TraceCB, 0, 1, 1, 3);
    inputs->addWidget(Ani4, 0, 4, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->addWidget(Label12, 1, 0);
    inputs->addWidget(TracePingS, 1, 1);
    inputs->addWidget(Label13, 1, 2, Qt::AlignRight);
    inputs->addWidget(TracePingT, 1, 3, Qt::AlignLeft);
    inputs->setColumnStretch(3, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(ButtonColumn(TraceStart, TraceStop, TraceClear));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvTrace, 1);
    layout->addWidget(TracertStatusBar);

    connect(TraceStart, &QPushButton::clicked, this, &TTraceTab::TraceStartClick);
    connect(TraceStop, &QPushButton::clicked, this, &TTraceTab::TraceStopClick);
    connect(TraceClear, &QPushButton::clicked, this, &TTraceTab::TraceClearClick);

    QMenu *popup = MakePopup("TracePopup", {this, lvTrace->viewport()});
    // The selected rows' address or non-empty host name, in list order, go to the IP monitor.
    const auto sendSelected = [this](int column) {
        for (int i = 0; i < lvTrace->topLevelItemCount(); ++i)
            if (QTreeWidgetItem *row = lvTrace->topLevelItem(i);
                row->isSelected() && !row->text(column).isEmpty())
                Host()->SendToTool(TTool::PingTrack, row->text(column), false);
    };
    connect(MenuEntry(popup, "AddthisIPtotheIPmonitor3", QStringLiteral("Add selected IP to the IP monitor")),
            &QAction::triggered, this, [sendSelected] { sendSelected(1); });
    connect(
        MenuEntry(popup, "AddthisHosttotheIPmonitor1", QStringLiteral("Add selected Host to the IP monitor")),
        &QAction::triggered, this, [sendSelected] { sendSelected(2); });
    popup->addSeparator();
    popup->addActions({Act("Act_DNS_CACHE_Tracert"), Act("Act_EXP_Tracert"), Act("Act_TracertClear")});
}

void TTraceTab::TraceStartClick() {
    // The numbers are checked before anything changes, so a typing error
    // neither clears the last result nor leaves the tab half started.
    QString refusal;
    const std::optional<int> size =
        CheckIcmpNumber(TracePingS->text(), IcmpSizeFieldFor(TraceCB->currentText()), &refusal);
    const std::optional<int> timeout =
        size ? CheckIcmpNumber(TracePingT->text(), IcmpTimeoutField, &refusal) : std::nullopt;
    const std::optional<int> maxHops =
        timeout ? CheckIcmpNumber(Host()->OptionText("Trace Route", "TraceMaxHop", QStringLiteral("64")),
                                  IcmpMaxHopsField, &refusal)
                : std::nullopt;
    if (!maxHops && !TraceCB->currentText().isEmpty()) {
        TracertStatusBar->SetPanelText(StatusPanel, QStringLiteral("Error : ") + refusal);
        return;
    }
    if (!Host()->CheckStartInput(Tool(), TraceCB,
                                 Host()->OptionChecked("Trace Route", "AlwaysClearTraceRoute", true),
                                 TraceClear, TracertStatusBar, StatusPanel, Ani4))
        return;
    Host()->SetRunning(Tool(), true);
    QAction *cacheOption = Act("Act_DNS_CACHE_Tracert");
    const bool useCache = qvx::icmpstart::UsesCache(cacheOption && cacheOption->isChecked());
    const QString host =
        qvx::icmpstart::ResolveHost(Host(), useCache, TraceCB->currentText(), QStringLiteral("trace"),
                                    TraceStop, TracertStatusBar, StatusPanel, ResolvedPanel);
    if (host.isEmpty()) {
        Host()->AbandonStart(Tool());
        return;
    }
    if (TToolThread *substitute = Host()->MakeWorker(Tool())) {
        Host()->StartWorker(Tool(), substitute);
        return;
    }
    auto *worker = new Thread_Tracert;
    worker->PingSize = *size;
    worker->PingTimeOut = *timeout;
    worker->Host = host;
    worker->MaxNBofHOP = *maxHops;
    worker->StatusBar = TracertStatusBar;
    worker->StatusPanel = StatusPanel;
    worker->ResolvedPanel = ResolvedPanel;
    worker->UseListView = lvTrace;
    worker->UseDNSCache = useCache;
    Host()->StartWorker(Tool(), worker);
}

TToolControls TTraceTab::Controls() const {
    TToolControls c;
    c.start = TraceStart;
    c.stop = TraceStop;
    c.animation = Ani4;
    c.statusBar = TracertStatusBar;
    c.statusPanel = StatusPanel;
    c.resolvedPanel = ResolvedPanel;
    c.list = lvTrace;
    c.history = {TraceCB};
    c.finishReverseNames = true;
    return c;
}

void TTraceTab::SetRunning(bool running) {
    SwitchRunning({Label11, Label12, Label13, TracePingS, TracePingT, TraceCB, TraceClear}, TraceStart,
                  TraceStop, running);
}

QList<QWidget *> TTraceTab::EnterBoxes() const {
    return {TraceCB, TracePingS, TracePingT};
}

void TTraceTab::TraceStopClick() {
    Host()->StopWorker(Tool());
}

void TTraceTab::TraceClearClick() {
    lvTrace->ClearRows();
}
