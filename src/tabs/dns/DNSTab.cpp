#include "tabs/dns/DNSTab.h"

#include "dns/Dnsquery.h"
#include "net/Wsocket.h"
#include "ui/Controls.h"
#include "ui/DesignedSize.h"
#include "ui/ToolHost.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

using namespace qvx::controls;

TDNSTab::TDNSTab(TToolHost *host, QWidget *parent) : TToolTab(TTool::DNS, host, parent) {
    setObjectName(QStringLiteral("TabSheet15"));
    LabelQueryType = Label(this, "LabelQueryType", QStringLiteral("Query type :"));
    DNSMethode = new QComboBox(this);
    DNSMethode->setObjectName(QStringLiteral("DNSMethode"));
    DNSMethode->addItems(
        {QStringLiteral("---------------------------Simple---------------------------"),
         QStringLiteral("Get a IP from a Host Name"), QStringLiteral("Get a Host Name from a IP"),
         QStringLiteral("------------------------Advanced------------------------"),
         QStringLiteral("ALookup      (Name -> IP)"), QStringLiteral("PTRLookup (IP -> Name)"),
         QStringLiteral("MXLooup"),
         // IPv6, after the original entries so that theirs keep their places.
         QStringLiteral("AAAALookup (Name -> IPv6)"), QStringLiteral("PTRLookup (IPv6 -> Name)")});
    DNSLabel = Label(this, "DNSLabel", QStringLiteral("Host name :"));
    DNSCB_Host = HistoryBox(this, "DNSCB_Host");
    DNSCB_IP = HistoryBox(this, "DNSCB_IP");
    DNSCB_HostIP = HistoryBox(this, "DNSCB_HostIP");
    Label51 = Label(this, "Label51", QStringLiteral("Server :"));
    DNSCB_DNS = HistoryBox(this, "DNSCB_DNS");
    DNSStart = Button(this, "DNSStart", QStringLiteral("&Query DNS"), 21);
    DNSClear = Button(this, "DNSClear", QStringLiteral("&Clear"), 17);
    Ani8 = Animation(this, "Ani8");
    LabelResult = Label(this, "LabelResult", QStringLiteral("Result :"));
    Result_DNS = Edit(this, "Result_DNS", QString(), 0);
    Result_DNS->setReadOnly(true);
    GroupResult = GroupBox(this, "GroupResult", QStringLiteral("Result"));
    lvDNS = ListView(GroupResult, "lvDNS", {QStringLiteral("Name"), QStringLiteral("Value")}, {100, 200});
    // The longest field name of an answer shows whole.
    lvDNS->setColumnWidth(
        0, std::max(qvx::Designed(100),
                    lvDNS->fontMetrics().horizontalAdvance(QStringLiteral("RecursionAvailable")) + 24));
    GroupDump = GroupBox(this, "GroupDump", QStringLiteral("Response dump"));
    DumpDNS = Memo(GroupDump, "DumpDNS");
    DNSStatusBar = StatusBar(this, "DNSStatusBar");
    DNSStatusBar->AddLabel(QStringLiteral("Status"));
    DNSStatusBar->AddText(350);

    auto *inputs = new QGridLayout;
    inputs->addWidget(LabelQueryType, 0, 0);
    inputs->addWidget(DNSMethode, 0, 1);
    inputs->addWidget(Ani8, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);
    inputs->addWidget(DNSLabel, 1, 0);
    // The three input boxes share one place; only one is shown at a time.
    inputs->addWidget(DNSCB_Host, 1, 1);
    inputs->addWidget(DNSCB_IP, 1, 1);
    inputs->addWidget(DNSCB_HostIP, 1, 1);
    inputs->addWidget(Label51, 2, 0);
    inputs->addWidget(DNSCB_DNS, 2, 1);
    inputs->addWidget(LabelResult, 3, 0);
    inputs->addWidget(Result_DNS, 3, 1);
    inputs->setColumnStretch(1, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(DNSStart);
    buttons->addWidget(DNSClear);
    buttons->addStretch(1);
    top->addLayout(buttons);

    (new QVBoxLayout(GroupResult))->addWidget(lvDNS);
    (new QVBoxLayout(GroupDump))->addWidget(DumpDNS);
    auto *results = new QHBoxLayout;
    results->addWidget(GroupResult, 1);
    results->addWidget(GroupDump, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(results, 1);
    layout->addWidget(DNSStatusBar);

    DNSCB_IP->hide();
    DNSCB_HostIP->hide();
    Label51->setEnabled(false);
    DNSCB_DNS->setEnabled(false);

    m_advancedTimer = new QTimer(this);
    m_advancedTimer->setSingleShot(true);
    connect(m_advancedTimer, &QTimer::timeout, this, &TDNSTab::DnsRequestTimeout);

    // Connected once the items exist: filling the list selects its first item.
    connect(DNSMethode, &QComboBox::currentIndexChanged, this, &TDNSTab::DNSMethodeChange);
    connect(DNSStart, &QPushButton::clicked, this, &TDNSTab::DNSStartClick);

    MakePopup("DNSPopup", {this, lvDNS->viewport(), DumpDNS})
        ->addActions({Act("Act_EXP_DNS"), Act("Act_EXP_DNS_DUMP")});

    DnsQuery1 = new TDnsQuery(this);
    DnsQuery1->setObjectName(QStringLiteral("DnsQuery1"));
    DnsQuery1->OnRequestDone = [this](TDnsQuery *, quint16 error) { DnsQueryRequestDone(error); };
    WSocketDNS = new TWSocket(this);
    WSocketDNS->setObjectName(QStringLiteral("WSocketDNS"));
    WSocketDNS->OnDnsLookupDone = [this](TWSocket *, int error) { WSocketDnsLookupDone(error); };
    // A refused lookup (a blank name) is reported through its lookup-done
    // event as well, so the report itself needs no exception.
    WSocketDNS->OnError = [](TWSocket *) {};
    DNSMethode->setCurrentIndex(HostToIP);
    SetDNSInputMode(true, false, false, false);
    connect(DNSClear, &QPushButton::clicked, this, &TDNSTab::DNSClearClick);
    connect(lvDNS, &QTreeWidget::currentItemChanged, this, &TDNSTab::lvDNSChange);
}

void TDNSTab::DNSClearClick() {
    lvDNS->ClearRows();
    DumpDNS->setVisible(false);
    DumpDNS->clear();
    DumpDNS->setVisible(true);
}

void TDNSTab::DNSMethodeChange() {
    int k = DNSMethode->currentIndex();
    if (k < 0)
        return;
    // The separators cannot stay selected: the first gives way to the item
    // below it, the second to the item beyond it in the direction the user
    // was moving.
    if (k == SimpleSeparator)
        k = HostToIP;
    else if (k == AdvancedSeparator)
        k = m_previousMethode > AdvancedSeparator ? IPToHost : AdvancedA;
    if (k != DNSMethode->currentIndex()) {
        const QSignalBlocker quiet(DNSMethode);
        DNSMethode->setCurrentIndex(k);
    }
    switch (k) {
    case HostToIP:
        SetDNSInputMode(true, false, false, false);
        break;
    case IPToHost:
        SetDNSInputMode(false, true, false, false);
        break;
    default:
        SetDNSInputMode(false, false, true, true);
        break;
    }
    m_previousMethode = k;
}

TDNSTab::~TDNSTab() {
    // A lookup or an answer that is still due must not reach the tab while it
    // is being taken apart.
    DnsQuery1->OnRequestDone = nullptr;
    WSocketDNS->OnDnsLookupDone = nullptr;
    delete DnsQuery1;
    delete WSocketDNS;
}

TToolControls TDNSTab::Controls() const {
    TToolControls c;
    c.start = DNSStart;
    c.animation = Ani8;
    c.statusBar = DNSStatusBar;
    c.statusPanel = StatusPanel;
    return c;
}

void TDNSTab::SetRunning(bool) {
    // The queries run on the main thread with asynchronous components: the
    // tab has no running state of its own.
}

QList<QWidget *> TDNSTab::EnterBoxes() const {
    return {DNSCB_Host, DNSCB_IP, DNSCB_DNS, DNSCB_HostIP, DNSMethode};
}

void TDNSTab::OptionChanged(const char *section, const char *key) {
    if (qstrcmp(section, "DNS Cache") != 0 || qstrcmp(key, "LocalDNS") != 0)
        return;
    const QString server = Host()->OptionText(section, key, QString());
    if (!server.isEmpty() && DNSCB_DNS->currentText().isEmpty())
        DNSCB_DNS->setEditText(server);
}

void TDNSTab::SetDNSInputMode(bool showHost, bool showIP, bool showHostIP, bool serverEnabled) {
    DNSCB_Host->setVisible(showHost);
    DNSCB_IP->setVisible(showIP);
    DNSCB_HostIP->setVisible(showHostIP);
    Label51->setEnabled(serverEnabled);
    DNSCB_DNS->setEnabled(serverEnabled);
    if (showHost)
        DNSLabel->setText(QStringLiteral("Host name :"));
    else if (showIP)
        DNSLabel->setText(QStringLiteral("IP :"));
    else if (showHostIP)
        DNSLabel->setText(QStringLiteral("Host / IP :"));
}

void TDNSTab::DNSStartClick() {
    if (!Host()->CheckStartInput(Tool(), nullptr, Host()->OptionChecked("DNS", "AlwaysClearDNS", true),
                                 DNSClear, DNSStatusBar, StatusPanel, Ani8))
        return;
    SetResult(QString());
    const int k = DNSMethode->currentIndex();
    // A box holding nothing but blanks is as empty as one holding nothing.
    const auto empty = [](const QComboBox *box) { return box->currentText().trimmed().isEmpty(); };
    QString error;
    if (k == HostToIP) {
        if (empty(DNSCB_Host))
            error = QStringLiteral("Error : you must enter a Host Name");
    } else if (k == IPToHost) {
        if (empty(DNSCB_IP))
            error = QStringLiteral("Error : you must enter a IP");
    } else if (empty(DNSCB_DNS)) {
        error = QStringLiteral("Error : you must enter a DNS server");
    } else if (empty(DNSCB_HostIP)) {
        error = QStringLiteral("Error : you must enter a Host Name or a IP");
    }
    if (!error.isEmpty()) {
        DNSStatusBar->SetPanelText(StatusPanel, error);
        EndWaiting();
        return;
    }
    DoDNSQuery(k);
}

void TDNSTab::DoDNSQuery(int queryType) {
    DNSStatusBar->SetPanelText(StatusPanel, QStringLiteral("Waiting for DNS..."));
    if (queryType == HostToIP || queryType == IPToHost) {
        // A dotted address completes before the call returns.
        m_simpleWaiting = true;
        if (queryType == HostToIP)
            WSocketDNS->DnsLookup(DNSCB_Host->currentText().trimmed());
        else
            WSocketDNS->ReverseDnsLookup(DNSCB_IP->currentText().trimmed());
        return;
    }
    TDnsQuery *query = DnsQuery1;
    m_advancedServer = DNSCB_DNS->currentText().trimmed();
    query->SetAddr(m_advancedServer);
    const QString name = DNSCB_HostIP->currentText().trimmed();
    // The answer, or the failure, always comes later through the request-done
    // event; a new request abandons the one still open.
    m_advancedWaiting = true;
    bool ok = false;
    int timeoutMs = Host()->OptionText("DNS Cache", "LocalDNSTimeOut", QString()).trimmed().toInt(&ok);
    if (!ok || timeoutMs < 1)
        timeoutMs = DefaultTimeoutMs;
    m_advancedTimer->start(timeoutMs);
    quint16 id = 0;
    if (queryType == AdvancedA)
        id = query->ALookup(name);
    else if (queryType == AdvancedAAAA)
        id = query->AAAALookup(name);
    else if (queryType == AdvancedPTR || queryType == AdvancedPTR6)
        id = query->PTRLookup(name);
    else
        id = query->MXLookup(name);
    AddResultRow(QStringLiteral("Request ID"), QString::number(id));
}

void TDNSTab::WSocketDnsLookupDone(int error) {
    m_simpleWaiting = false;
    if (error != 0) {
        DNSStatusBar->SetPanelText(StatusPanel, dns::NotFoundText(error));
    } else {
        // Both simple boxes keep their history; an empty one has nothing to keep.
        for (QComboBox *box : {DNSCB_Host, DNSCB_IP})
            if (!box->currentText().isEmpty())
                Host()->AddToHistory(box);
        ShowSimpleResult();
        DNSStatusBar->SetPanelText(StatusPanel,
                                   m_advancedWaiting ? QStringLiteral("Waiting for DNS...") : QString());
    }
    EndWaiting();
}

void TDNSTab::ShowSimpleResult() {
    const TWSocket *socket = WSocketDNS;
    SetResult(socket->DnsResult());
    const QStringList results = socket->DnsResultList();
    for (int n = 0; n < results.size(); ++n)
        AddResultRow(QStringLiteral("IP #") + QString::number(n + 1), results[n]);
}

void TDNSTab::DnsQueryRequestDone(quint16 error) {
    m_advancedWaiting = false;
    m_advancedTimer->stop();
    if (error != 0) {
        DNSStatusBar->SetPanelText(StatusPanel, dns::NotFoundText(error, DnsQuery1->ErrorText()));
    } else {
        Host()->AddToHistory(DNSCB_HostIP);
        Host()->AddToHistory(DNSCB_DNS);
        ShowDnsResponse();
        // A malformed or cut answer says so; the fields still show what was read.
        const QString problems = DnsQuery1->ResponseProblems();
        DNSStatusBar->SetPanelText(StatusPanel, !problems.isEmpty() ? problems
                                                : m_simpleWaiting   ? QStringLiteral("Waiting for DNS...")
                                                                    : QString());
    }
    EndWaiting();
}

void TDNSTab::DnsRequestTimeout() {
    if (!m_advancedWaiting)
        return;
    m_advancedWaiting = false;
    DNSStatusBar->SetPanelText(StatusPanel, QStringLiteral("No answer from DNS server ") + m_advancedServer +
                                                QStringLiteral(" within ") +
                                                QString::number(m_advancedTimer->interval()) +
                                                QStringLiteral(" ms"));
    EndWaiting();
}

void TDNSTab::EndWaiting() {
    if (!m_simpleWaiting && !m_advancedWaiting)
        Ani8->SetActive(false);
}

void TDNSTab::ShowDnsResponse() {
    const TDnsQuery *q = DnsQuery1;
    const auto number = [](qint64 value) { return QString::number(value); };
    AddResultRow(QStringLiteral("ID"), number(q->ID()));
    AddResultRow(QStringLiteral("ResponseCode"), number(q->ResponseCode()));
    AddResultRow(QStringLiteral("OpCode"), number(q->OpCode()));
    AddResultRow(QStringLiteral("Authoritative"), number(q->Authoritative()));
    AddResultRow(QStringLiteral("Truncation"), number(q->Truncation()));
    AddResultRow(QStringLiteral("RecursionAvailable"), number(q->RecursionAvailable()));
    AddResultRow(QStringLiteral("QDCount"), number(q->QDCount()));
    AddResultRow(QStringLiteral("ANCount"), number(q->ANCount()));
    AddResultRow(QStringLiteral("NSCount"), number(q->NSCount()));
    AddResultRow(QStringLiteral("ARCount"), number(q->ARCount()));
    AddResultRow(QStringLiteral("ResponseLen"), number(q->ResponseLen()));
    AddResultRow(QStringLiteral("QuestionName"), q->QuestionName());
    AddResultRow(QStringLiteral("QuestionType"), number(q->QuestionType()));
    AddResultRow(QStringLiteral("QuestionClass"), number(q->QuestionClass()));
    // Only the answers that were decoded: a header may claim up to 65535 of
    // them, and the component keeps at most 50.
    for (int i = 0; i < q->AnswerCount(); ++i) {
        AddResultRow(QStringLiteral("Answer #"), number(i + 1));
        AddResultRow(QStringLiteral("   AnswerName"), q->GetAnswerName(i));
        AddResultRow(QStringLiteral("   AnswerType"), number(q->GetAnswerType(i)));
        AddResultRow(QStringLiteral("   AnswerClass"), number(q->GetAnswerClass(i)));
        AddResultRow(QStringLiteral("   AnswerTTL"), number(q->GetAnswerTTL(i)));
        // Not an answer to show as one: its name or data could not be read.
        if (q->AnswerMalformed(i)) {
            AddResultRow(QStringLiteral("   Malformed"), QStringLiteral("name or data could not be decoded"));
            continue;
        }
        const int tag = q->GetAnswerTag(i);
        if (tag == -1)
            continue;
        switch (q->GetAnswerType(i)) {
        case dns::TypeA: {
            const QString address = dns::AddressText(q->GetAddress(tag));
            AddResultRow(QStringLiteral("   Address"), address);
            SetResult(address);
            break;
        }
        case dns::TypeAAAA: {
            const QString address = q->GetAddress6(tag);
            AddResultRow(QStringLiteral("   Address"), address);
            SetResult(address);
            break;
        }
        case dns::TypePTR:
            AddResultRow(QStringLiteral("   Hostname"), q->GetHostname(tag));
            SetResult(q->GetHostname(tag));
            break;
        case dns::TypeMX:
            AddResultRow(QStringLiteral("   MXPreference"), number(q->GetMXPreference(tag)));
            AddResultRow(QStringLiteral("   MXExchange"), q->GetMXExchange(tag));
            SetResult(q->GetMXExchange(tag));
            break;
        default:
            break;
        }
    }
    WriteResponseDump();
}

QString TDNSTab::DumpLine(const QByteArray &bytes, bool bracketed) {
    QString line;
    line.reserve(bytes.size() * 4);
    for (const char byte : bytes) {
        const auto value = qint8(byte);
        if (value >= 32 && value <= 126)
            line += QLatin1Char(byte);
        else if (bracketed)
            line += QLatin1Char('<') + QString::number(value) + QLatin1Char('>');
        else
            line += QString::number(value);
    }
    return line;
}

void TDNSTab::WriteResponseDump() {
    const TDnsQuery *q = DnsQuery1;
    const QByteArray response = q->GetResponseBuf();
    QStringList lines{QStringLiteral("Size Of The Response dump (") + QString::number(q->ResponseLen()) +
                          QStringLiteral(" bytes)"),
                      QString(), QString(), QStringLiteral("Formated Response :"), QString()};
    if (!response.isEmpty())
        lines << DumpLine(response, true);
    lines << QString() << QString() << QStringLiteral("Brute Response :") << QString();
    if (!response.isEmpty())
        lines << DumpLine(response, false);
    for (const QString &line : std::as_const(lines))
        DumpDNS->appendPlainText(line);
}

void TDNSTab::lvDNSChange(QTreeWidgetItem *item) {
    if (item)
        SetResult(item->text(1));
}

void TDNSTab::SetResult(const QString &text) {
    Result_DNS->setText(text.toUpper());
}

void TDNSTab::AddResultRow(const QString &name, const QString &value) {
    lvDNS->AddRow({name, value});
}
