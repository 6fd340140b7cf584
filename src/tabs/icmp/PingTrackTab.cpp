#include "tabs/icmp/PingTrackTab.h"

#include "icmp/IcmpInput.h"
#include "tabs/icmp/PingTrackThread.h"
#include "ui/Controls.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

using namespace qvx::controls;

TPingTrackTab::TPingTrackTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::PingTrack, host, parent) {
    setObjectName(QStringLiteral("TabSheet14"));
    Label17 = Label(this, "Label17", QStringLiteral("Host / IP :"));
    Label18 = Label(this, "Label18", QStringLiteral("Size (bytes) :"));
    Label19 = Label(this, "Label19", QStringLiteral("Timeout (ms) :"));
    PingTrackServer = Edit(this, "PingTrackServer", QString(), 0);
    PingTrackPingS = Edit(this, "PingTrackPingS", QStringLiteral("56"));
    PingTrackPingT = Edit(this, "PingTrackPingT", QStringLiteral("500"));
    PingTrackADDSERV = Button(this, "PingTrackADDSERV", QStringLiteral("&Add server"));
    PingTrackDELSERV = Button(this, "PingTrackDELSERV", QStringLiteral("&Delete selected servers"));
    PingTrackStart = Button(this, "PingTrackStart", QStringLiteral("&Start"), 20);
    PingTrackStop = Button(this, "PingTrackStop", QStringLiteral("&Stop"), 22);
    PingTrackClear = Button(this, "PingTrackClear", QStringLiteral("&Clear"), 17);
    Ani6 = Animation(this, "Ani6");
    lvPingTrack = ListView(this, "lvPingTrack",
                           {QStringLiteral("Server"), QStringLiteral("IP Address"), QStringLiteral("Bytes"),
                            QStringLiteral("Time"), QStringLiteral("TTL"), QStringLiteral("Error Message"),
                            QStringLiteral("Error")},
                           {140, 100, 70, 70, 40, 150, 50}, true);
    PingTrackStatusBar = StatusBar(this, "PingTrackStatusBar");
    PingTrackStatusBar->AddLabel(QStringLiteral("Repeat#"));
    PingTrackStatusBar->AddText(50, Qt::AlignHCenter);
    PingTrackStatusBar->AddGauge(70);
    PingTrackStatusBar->AddLabel(QStringLiteral("Status"));
    PingTrackStatusBar->AddText();

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label17, 0, 0);
    inputs->addWidget(PingTrackServer, 0, 1, 1, 3);
    inputs->addWidget(Ani6, 0, 4, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->addWidget(Label18, 1, 0);
    inputs->addWidget(PingTrackPingS, 1, 1);
    inputs->addWidget(Label19, 1, 2, Qt::AlignRight);
    inputs->addWidget(PingTrackPingT, 1, 3);
    auto *serverButtons = new QHBoxLayout;
    serverButtons->addWidget(PingTrackADDSERV);
    serverButtons->addWidget(PingTrackDELSERV);
    serverButtons->addStretch(1);
    inputs->addLayout(serverButtons, 2, 0, 1, 5);
    inputs->setColumnStretch(3, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(ButtonColumn(PingTrackStart, PingTrackStop, PingTrackClear));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvPingTrack, 1);
    layout->addWidget(PingTrackStatusBar);

    connect(PingTrackStart, &QPushButton::clicked, this, &TPingTrackTab::PingTrackStartClick);
    connect(PingTrackStop, &QPushButton::clicked, this, &TPingTrackTab::PingTrackStopClick);
    connect(PingTrackClear, &QPushButton::clicked, this, &TPingTrackTab::PingTrackClearClick);
    connect(PingTrackADDSERV, &QPushButton::clicked, this, &TPingTrackTab::PingTrackADDSERVClick);
    connect(PingTrackDELSERV, &QPushButton::clicked, this, &TPingTrackTab::PingTrackDELSERVClick);

    QMenu *popup = MakePopup("PingTrackPopup", {this, lvPingTrack->viewport()});
    popup->addAction(Act("Act_IPTrackRepeat"));
    QMenu *delay = SubMenu(popup, "DelaytoRePing1", QStringLiteral("Delay to RePing (s)"));
    SubMenu(delay, "DelayCurrent1", QStringLiteral("Current"))->addAction(Act("Act_IPTrackDelayVal"));
    delay->addSeparator();
    delay->addActions({Act("Act_IPTrackDelay_10"), Act("Act_IPTrackDelay_30"), Act("Act_IPTrackDelay_60"),
                       Act("Act_IPTrackDelay_120")});
    PingTrackRepeatMenu = SubMenu(popup, "NumberofRepeattodo1", QStringLiteral("Number of Repeat to do"));
    SubMenu(PingTrackRepeatMenu, "RepeatCurrent1", QStringLiteral("Current"))
        ->addAction(Act("Act_IPTrackRepeatVal"));
    PingTrackRepeatMenu->addSeparator();
    PingTrackRepeatMenu->addActions(
        {Act("Act_IPTrackRepeat_10"), Act("Act_IPTrackRepeat_50"), Act("Act_IPTrackRepeat_100")});
    QAction *persistent = Act("Act_IPTrackPersistent");
    PingTrackRepeatMenu->setEnabled(!persistent->isChecked());
    connect(persistent, &QAction::triggered, this,
            [this, persistent] { PingTrackRepeatMenu->setEnabled(!persistent->isChecked()); });
    popup->addActions({persistent, Act("Act_IPTrackDNFP"), Act("Act_NotifyIPMonitor"), Act("Act_EXP_IPMon"),
                       Act("Act_IPTrackClear")});
}

void TPingTrackTab::PingTrackStartClick() {
    // Nothing to watch: nothing happens.
    if (lvPingTrack->RowCount() == 0)
        return;
    // Bad numbers are refused before anything starts.
    QString problem;
    TPingTrackSettings s;
    const auto number = [&](const QString &text, const TIcmpField &field, auto &into) {
        if (!problem.isEmpty())
            return;
        if (const std::optional<int> value = CheckIcmpNumber(text, field, &problem))
            into = *value;
    };
    number(PingTrackPingS->text(), IcmpSizeField, s.PingSize);
    number(PingTrackPingT->text(), IcmpTimeoutField, s.PingTimeOut);
    number(Host()->OptionText("IP Monitor", "PingTrackTTL", QStringLiteral("64")), IcmpTtlField,
           s.TimeToLive);
    s.Repeat = Host()->OptionChecked("IP Monitor", "RepeatPingTrack", true);
    if (s.Repeat) {
        s.IsPersistant = Host()->OptionChecked("IP Monitor", "PingTrackPersistant", true);
        number(Host()->OptionText("IP Monitor", "PingTrackRepeatNB", QStringLiteral("10")),
               PingTrackRepeatField, s.NBOfRepeat);
        number(Host()->OptionText("IP Monitor", "PingTrackRepeatDelay", QStringLiteral("60")),
               PingTrackDelayField, s.WaitForRepeat);
    } else {
        s.NBOfRepeat = s.WaitForRepeat = -1;
    }
    s.DoNotFragmentPaket = Host()->OptionChecked("IP Monitor", "DoNotFragPingTrack", false);
    // Notify when the monitor's option is on and some channel can carry the
    // text: a network message, a mail, the desktop, a command, any of them.
    // (E-mail alone must be enough: a user who chose only mail expects mail.)
    const bool channel = Host()->OptionChecked("Notification", "NetSend", false) ||
                         Host()->OptionChecked("Notification", "SMTP", false) ||
                         Host()->OptionChecked("Notification", "Desktop", false) ||
                         Host()->OptionChecked("Notification", "RunCommand", false);
    if (channel && Host()->OptionChecked("Notification", "NotifyIPTrack", false))
        number(Host()->OptionText("Notification", "NotifyIPTrackTimeout", QStringLiteral("10")),
               PingTrackNotifyField, s.NotifyAfterTimeout);
    if (!problem.isEmpty()) {
        PingTrackStatusBar->SetPanelText(StatusPanel, problem);
        return;
    }
    // No host box to check: this clears (with auto clear on) and starts the animation.
    if (!Host()->CheckStartInput(Tool(), nullptr,
                                 Host()->OptionChecked("IP Monitor", "AlwaysClearScanIP", true),
                                 PingTrackClear, PingTrackStatusBar, StatusPanel, Ani6))
        return;
    Host()->SetRunning(Tool(), true);
    if (TToolThread *substitute = Host()->MakeWorker(Tool())) {
        Host()->StartWorker(Tool(), substitute);
        return;
    }
    auto *worker = new Thread_PingTrack;
    worker->Settings = s;
    worker->UseListView = lvPingTrack;
    worker->RoundPanel = RepeatPanel;
    worker->GaugePanel = GaugePanel;
    // Read at each alert, so an option changed during a run counts from then on.
    worker->NotifyOptions = [tab = QPointer<const TPingTrackTab>(this)] {
        return tab ? tab->NotifyOptions() : TNotifyOptions();
    };
    Host()->StartWorker(Tool(), worker);
}

TNotifyOptions TPingTrackTab::NotifyOptions() const {
    const auto text = [this](const char *key) { return Host()->OptionText("Notification", key, QString()); };
    TNotifyOptions options;
    options.UseNetSend = Host()->OptionChecked("Notification", "NetSend", false);
    options.NetSendHost = text("NetSendHost");
    options.UseSMTP = Host()->OptionChecked("Notification", "SMTP", false);
    options.SMTPHost = text("SMTPHost");
    options.SMTPPort = text("SMTPPort");
    options.SMTPFrom = text("SMTPFrom");
    options.SMTPTo = text("SMTPTo");
    options.UseDesktop = Host()->OptionChecked("Notification", "Desktop", false);
    options.UseCommand = Host()->OptionChecked("Notification", "RunCommand", false);
    options.Command = text("Command");
    return options;
}

void TPingTrackTab::AddServer(const QString &host) {
    if (!host.isEmpty())
        lvPingTrack->AddRow({host, {}, {}, {}, {}, {}, {}});
}

void TPingTrackTab::ReceiveHost(const QString &host, bool) {
    AddServer(host);
}

void TPingTrackTab::PingTrackADDSERVClick() {
    AddServer(PingTrackServer->text());
}

void TPingTrackTab::PingTrackDELSERVClick() {
    const QList<QTreeWidgetItem *> selected = lvPingTrack->selectedItems();
    for (QTreeWidgetItem *row : selected)
        delete row;
}

TToolControls TPingTrackTab::Controls() const {
    TToolControls c;
    c.start = PingTrackStart;
    c.stop = PingTrackStop;
    c.animation = Ani6;
    c.statusBar = PingTrackStatusBar;
    c.statusPanel = StatusPanel;
    return c;
}

void TPingTrackTab::SetRunning(bool running) {
    SwitchRunning({Label17, Label18, Label19, PingTrackPingS, PingTrackPingT, PingTrackADDSERV,
                   PingTrackDELSERV, PingTrackClear},
                  PingTrackStart, PingTrackStop, running);
}

void TPingTrackTab::OptionChanged(const char *section, const char *key) {
    if (qstrcmp(section, "IP Monitor") != 0 || qstrcmp(key, "PingTrackPersistant") != 0)
        return;
    if (QAction *persistent = Act("Act_IPTrackPersistent"))
        PingTrackRepeatMenu->setEnabled(!persistent->isChecked());
}

QList<QWidget *> TPingTrackTab::EnterBoxes() const {
    return {PingTrackServer, PingTrackPingS, PingTrackPingT};
}

void TPingTrackTab::PingTrackStopClick() {
    PingTrackStop->setEnabled(false);
    auto *worker = qobject_cast<Thread_PingTrack *>(Host()->Worker(Tool()));
    Host()->StopWorker(Tool());
    // Both waits end at once: the probe's (through the stop request) and the pause.
    if (worker && worker->Running)
        worker->ReleasePause();
}

void TPingTrackTab::PingTrackClearClick() {
    // Servers and their resolved addresses survive a Clear.
    for (int row = 0; row < lvPingTrack->RowCount(); ++row)
        for (int column = ColBytes; column <= ColError; ++column)
            lvPingTrack->topLevelItem(row)->setText(column, QString());
}
