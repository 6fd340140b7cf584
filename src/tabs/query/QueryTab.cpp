#include "tabs/query/QueryTab.h"

#include "dns/DnsCache.h"
#include "tabs/query/QueryThread.h"
#include "ui/Controls.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvx::controls;

TQueryTab::TQueryTab(TTool tool, const QString &toolWord, const TQueryTabNames &names, TToolHost *host,
                     QWidget *parent)
    : TToolTab(tool, host, parent), m_toolWord(toolWord) {
    setObjectName(QLatin1String(names.sheet));
    m_queryLabel = Label(this, names.queryLabel, QStringLiteral("Find text :"));
    m_serverLabel = Label(this, names.serverLabel, QStringLiteral("Server :"));
    m_queryBox = HistoryBox(this, names.queryBox);
    m_serverBox = HistoryBox(this, names.serverBox);
    m_start = Button(this, names.start, QStringLiteral("&Start"), 21);
    m_stop = Button(this, names.stop, QStringLiteral("&Stop"), 22);
    m_clear = Button(this, names.clear, QStringLiteral("&Clear"), 17);
    m_animation = Animation(this, names.animation);
    m_memo = Memo(this, names.memo);
    m_statusBar = ResolvedStatusBar(this, names.statusBar, ResolvedPanel, StatusPanel);

    auto *inputs = new QGridLayout;
    inputs->addWidget(m_queryLabel, 0, 0);
    inputs->addWidget(m_queryBox, 0, 1);
    inputs->addWidget(m_serverLabel, 1, 0);
    inputs->addWidget(m_serverBox, 1, 1);
    inputs->addWidget(m_animation, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->setColumnStretch(1, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addLayout(ButtonColumn(m_start, m_stop, m_clear));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_memo, 1);
    layout->addWidget(m_statusBar);
}

TToolControls TQueryTab::Controls() const {
    TToolControls c;
    c.start = m_start;
    c.stop = m_stop;
    c.animation = m_animation;
    c.statusBar = m_statusBar;
    c.statusPanel = StatusPanel;
    c.resolvedPanel = ResolvedPanel;
    c.history = {m_queryBox, m_serverBox};
    return c;
}

void TQueryTab::SetRunning(bool running) {
    SwitchRunning({m_queryLabel, m_serverLabel, m_queryBox, m_clear}, m_start, m_stop, running);
    m_serverBox->setEnabled(!running && ServerBoxEditable());
}

QList<QWidget *> TQueryTab::EnterBoxes() const {
    return {m_queryBox, m_serverBox};
}

void TQueryTab::StartQuery(bool autoClear) {
    if (!Host()->CheckStartInput(Tool(), m_queryBox, autoClear, m_clear, m_statusBar, StatusPanel,
                                 m_animation))
        return;
    // Checked before a server is derived, so an empty box is refused with
    // Whois's "Try to find the right server" on as well.
    if (m_serverBox->currentText().isEmpty()) {
        m_statusBar->SetPanelText(StatusPanel, QStringLiteral("Error : you must enter a server host name"));
        m_animation->SetActive(false);
        return;
    }
    Host()->SetRunning(Tool(), true);
    BeforeResolve();
    const QString host = ResolveServer();
    if (host.isEmpty()) {
        Host()->AbandonStart(Tool());
        return;
    }
    if (TToolThread *substitute = Host()->MakeWorker(Tool())) {
        Host()->StartWorker(Tool(), substitute);
        return;
    }
    TQueryThread *worker = NewWorker();
    worker->QueryText = m_queryBox->currentText();
    worker->ServerHost = host;
    worker->ResultMemo = m_memo;
    Host()->StartWorker(Tool(), worker);
}

QString TQueryTab::ResolveServer() {
    const QString server = m_serverBox->currentText();
    const QByteArray option = "Act_DNS_CACHE_" + m_toolWord.toLatin1();
    QAction *useCache = Host()->Action(option.constData());
    TDnsCache *cache = TDnsCache::Instance();
    if (!useCache || !useCache->isChecked() || !cache)
        return server;
    m_statusBar->SetPanelText(StatusPanel, QStringLiteral("Resolving ") + m_toolWord +
                                               QStringLiteral(" server '") + server + QStringLiteral("'..."));
    // The lookup keeps the window serving its events: a Stop pressed meanwhile,
    // or the window closing, ends it at once, and then no run starts.
    const auto stopped = [this] { return !m_stop->isEnabled() || Host()->ShuttingDown(); };
    // Whois and Finger reach servers of either family.
    const QString address = cache->ResolveHostEitherFamily(server, stopped);
    if (stopped()) {
        m_statusBar->SetPanelText(StatusPanel, QStringLiteral("Stopped"));
        return QString();
    }
    if (address.isEmpty()) {
        m_statusBar->SetPanelText(StatusPanel, m_toolWord + QStringLiteral(" server '") +
                                                   m_serverBox->currentText() +
                                                   QStringLiteral("' not found"));
        return QString();
    }
    m_statusBar->SetPanelText(ResolvedPanel, address);
    return address;
}

void TQueryTab::StopQuery() {
    Host()->StopWorker(Tool());
}

void TQueryTab::ClearQuery() {
    m_statusBar->SetPanelText(StatusPanel, QString());
    m_statusBar->SetPanelText(ResolvedPanel, QString());
    m_memo->setVisible(false);
    m_memo->clear();
    m_memo->setVisible(true);
}
