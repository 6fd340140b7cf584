#include "query/WhoisTab.h"

#include "app/Fonctionschaine.h"
#include "app/ToolHost.h"
#include "query/QueryThread.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

TWhoisTab::TWhoisTab(TToolHost *host, QWidget *parent)
    : TQueryTab(TTool::Whois, QStringLiteral("Whois"),
                {"TabSheet1", "Label1", "Label2", "WhoisCB1", "WhoisCB2", "WhoisStart", "WhoisStop",
                 "WhoisClear", "Ani1", "Memo1", "WhoisStatusBar"},
                host, parent),
      Label1(m_queryLabel), Label2(m_serverLabel), WhoisCB1(m_queryBox), WhoisCB2(m_serverBox),
      WhoisStart(m_start), WhoisStop(m_stop), WhoisClear(m_clear), Ani1(m_animation), Memo1(m_memo),
      WhoisStatusBar(m_statusBar) {
    connect(WhoisStart, &QPushButton::clicked, this, &TWhoisTab::WhoisStartClick);
    connect(WhoisStop, &QPushButton::clicked, this, &TWhoisTab::WhoisStopClick);
    connect(WhoisClear, &QPushButton::clicked, this, &TWhoisTab::WhoisClearClick);
    MakePopup({this, Memo1})
        ->addActions(
            {Act("Act_WhoisBS"), Act("Act_DNS_CACHE_Whois"), Act("Act_EXP_Whois"), Act("Act_WhoisClear")});
    // While the server is derived from the query, the server box is not for typing.
    if (QAction *derive = Host()->Action("Act_WhoisBS"))
        connect(derive, &QAction::toggled, this, [this] {
            if (WhoisStart->isVisibleTo(this))
                WhoisCB2->setEnabled(ServerBoxEditable());
        });
}

void TWhoisTab::WhoisStartClick() {
    StartQuery(Host()->OptionChecked("Whois", "AlwaysClearWhois", true));
}

bool TWhoisTab::ServerBoxEditable() const {
    return !Host()->OptionChecked("Whois", "WhoisBS", false);
}

void TWhoisTab::BeforeResolve() {
    if (Host()->OptionChecked("Whois", "WhoisBS", false))
        WhoisCB2->setEditText(DerivedServer(WhoisCB1->currentText()));
}

TQueryThread *TWhoisTab::NewWorker() const {
    return new Thread_Whois;
}

QString TWhoisTab::DerivedServer(const QString &query) {
    // The registry of the query's top-level label, taken as typed.
    return QStringLiteral("whois.nic.") + DroiteDroite(QStringLiteral("."), query);
}

void TWhoisTab::WhoisStopClick() {
    StopQuery();
}

void TWhoisTab::WhoisClearClick() {
    ClearQuery();
}
