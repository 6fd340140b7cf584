#include "tabs/query/WhoisTab.h"

#include "query/WhoisServer.h"
#include "tabs/query/QueryThread.h"
#include "ui/ToolHost.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The ten whois servers that seed the server history, in this order: the
// American, routing, Asia-Pacific and experimental IPv6 registries, the
// European registry, the United Kingdom, Switzerland and France, then two for
// the generic top-level domains.
const char *const kWhoisServers[] = {
    "whois.arin.net", "whois.radb.net", "whois.apnic.net", "whois.6bone.net",    "whois.ripe.net",
    "whois.nic.uk",   "whois.nic.ch",   "whois.nic.fr",    "whois.internic.net", "whois.verisign-grs.com",
};

} // namespace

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
    MakePopup("WhoisPopup", {this, Memo1})
        ->addActions(
            {Act("Act_WhoisBS"), Act("Act_DNS_CACHE_Whois"), Act("Act_EXP_Whois"), Act("Act_WhoisClear")});
    // While the server is derived from the query, the server box is not for typing.
    if (QAction *derive = Host()->Action("Act_WhoisBS"))
        connect(derive, &QAction::toggled, this, [this] {
            if (WhoisStart->isVisibleTo(this))
                WhoisCB2->setEnabled(ServerBoxEditable());
        });
}

void TWhoisTab::SettingsRestored() {
    for (const char *server : kWhoisServers) {
        WhoisCB2->setEditText(QString::fromLatin1(server));
        Host()->AddToHistory(WhoisCB2);
    }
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
    return DerivedWhoisServer(query);
}

void TWhoisTab::WhoisStopClick() {
    StopQuery();
}

void TWhoisTab::WhoisClearClick() {
    ClearQuery();
}
