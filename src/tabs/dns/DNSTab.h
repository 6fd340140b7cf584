#pragma once

#include "ui/ToolTab.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidgetItem;
class TAnimate;
class TDnsQuery;
class TListView;
class TWSocket;
class TStatusBar;

// The DNS tab: a query type, one input box for it, an optional server, and
// the decoded answer with a dump of the response.
class TDNSTab final : public TToolTab {
    Q_OBJECT

public:
    explicit TDNSTab(TToolHost *host, QWidget *parent = nullptr);
    ~TDNSTab() override;

    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;
    // The DNS cache's server goes into an empty server box.
    void OptionChanged(const char *section, const char *key) override;

    QLabel *LabelQueryType;
    QComboBox *DNSMethode;
    QLabel *DNSLabel;
    QComboBox *DNSCB_Host;
    QComboBox *DNSCB_IP;
    QComboBox *DNSCB_HostIP;
    QLabel *Label51;
    QComboBox *DNSCB_DNS;
    QPushButton *DNSStart;
    QPushButton *DNSClear;
    TAnimate *Ani8;
    QLabel *LabelResult;
    QLineEdit *Result_DNS;
    QGroupBox *GroupResult;
    TListView *lvDNS;
    QGroupBox *GroupDump;
    QPlainTextEdit *DumpDNS;
    TStatusBar *DNSStatusBar;

    // The tab's components, kept for the whole run: the query component of
    // the advanced query types and the socket whose system-resolver lookups
    // serve the simple ones.
    TDnsQuery *DnsQuery1;
    TWSocket *WSocketDNS;

    static constexpr int StatusPanel = 1;
    // "DNS request Timeout (ms)" while the options hold no valid one.
    static constexpr int DefaultTimeoutMs = 2000;

    // Items of DNSMethode.
    enum QueryType {
        SimpleSeparator = 0,
        HostToIP = 1,
        IPToHost = 2,
        AdvancedSeparator = 3,
        AdvancedA = 4,
        AdvancedPTR = 5,
        AdvancedMX = 6,
        // Beyond the original list: the IPv6 questions.
        AdvancedAAAA = 7,
        AdvancedPTR6 = 8,
    };

    void DNSStartClick();
    void DNSClearClick();
    void DNSMethodeChange();
    void lvDNSChange(QTreeWidgetItem *item);

    // Completion of the simple query (the DNS socket's lookup) and of the
    // advanced one (the DNS query component), with their error codes.
    void WSocketDnsLookupDone(int error);
    void DnsQueryRequestDone(quint16 error);

    // Which input box the query type uses, and whether the server is asked.
    void SetDNSInputMode(bool showHost, bool showIP, bool showHostIP, bool serverEnabled);

    // Result_DNS shows its text in upper case.
    void SetResult(const QString &text);
    // Appends a Name / Value row to lvDNS.
    void AddResultRow(const QString &name, const QString &value);

    // One line of the response dump: bytes read as signed 8-bit numbers, 32..126
    // as their characters, any other as its number, in angle brackets when
    // `bracketed`.
    static QString DumpLine(const QByteArray &bytes, bool bracketed);

private:
    void DoDNSQuery(int queryType);
    void ShowSimpleResult();
    void ShowDnsResponse();
    void WriteResponseDump();
    void DnsRequestTimeout();
    // Stops Ani8 unless a query of the other kind is still waiting.
    void EndWaiting();

    int m_previousMethode = HostToIP;
    bool m_simpleWaiting = false;
    bool m_advancedWaiting = false;
    // Ends the waiting for an advanced answer that does not come; the request
    // itself stays open, so a late answer is still shown.
    QTimer *m_advancedTimer;
    QString m_advancedServer;
};
