#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAnimate;
class TForm1;
class TListView;
class TStatusBar;

// The DNS tab: a query type, one input box for it, an optional server, and
// the decoded answer with a dump of the response.
class TDNSTab final : public QWidget {
    Q_OBJECT

public:
    explicit TDNSTab(TForm1 *form, QWidget *parent = nullptr);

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

    static constexpr int StatusPanel = 1;

    void DNSClearClick();

private:
    TForm1 *m_form;
};
