#include "time/TimeTab.h"

#include "app/Controls.h"
#include "app/ToolHost.h"
#include "app/widgets/TAnimate.h"
#include "app/widgets/TListView.h"
#include "app/widgets/TStatusBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace qvx::controls;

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
    TimeStatusBar->AddDateTime(150);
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

    connect(TimeClear, &QPushButton::clicked, this, &TTimeTab::TimeClearClick);
    MakePopup({this, lvTime->viewport()})
        ->addActions({Act("Act_DNS_CACHE_Time"), Act("Act_TimeAddAllToCombo"), Act("Act_TimeAddAllAUTO")});
}

TToolControls TTimeTab::Controls() const {
    TToolControls c;
    c.start = TimeStart;
    c.stop = TimeStop;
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

void TTimeTab::TimeClearClick() {
    MoyDiff->clear();
    // The servers and their addresses stay.
    for (int row = 0; row < lvTime->RowCount(); ++row)
        for (int column = ColUTC; column <= ColDifference; ++column)
            lvTime->topLevelItem(row)->setText(column, QString());
}
