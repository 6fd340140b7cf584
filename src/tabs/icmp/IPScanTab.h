#pragma once

#include "ui/ToolTab.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidgetItem;
class TAnimate;
class TListView;
class TStatusBar;

// The IP Scan tab: an editor of address ranges, the list of ranges to sweep
// and the addresses that answered.
class TIPScanTab final : public TToolTab {
    Q_OBJECT

public:
    explicit TIPScanTab(TToolHost *host, QWidget *parent = nullptr);

    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;
    // Start-up: class C, on the page of ranges.
    void BeforeSettingsRestore() override;

    QTabWidget *IPScanPages;
    QWidget *TabSheet12;  // "List of IP to scan"
    QWidget *TabSheet13;  // "Results"
    QGroupBox *GroupBox6; // "Class"
    QGroupBox *GroupBox7; // "IP"
    QGroupBox *GroupBox8; // "Mask"
    QGroupBox *GroupBox9; // "Scan from"
    // IPv6, beside the classes: a range of IPv6 addresses, or the hosts of a
    // link found through ff02::1.
    QGroupBox *GroupIPv6;
    QLineEdit *IPv6Range;
    QPushButton *AddIPv6Range;
    QComboBox *IPv6Link;
    QPushButton *AddIPv6Link;
    QRadioButton *RA;
    QRadioButton *RB;
    QRadioButton *RC;
    QLineEdit *IP1;
    QLineEdit *IP2;
    QLineEdit *IP3;
    QLineEdit *IP4;
    QLineEdit *M1;
    QLineEdit *M2;
    QLineEdit *M3;
    QLineEdit *M4;
    QTabWidget *RangePages;
    QLineEdit *RIP11;
    QLineEdit *RIP12;
    QLineEdit *RIP13;
    QLineEdit *RIP14;
    QLineEdit *RIP21;
    QLineEdit *RIP22;
    QLineEdit *RIP23;
    QLineEdit *RIP24;
    QSpinBox *ScanD;
    QSpinBox *ScanF;
    QLabel *FromIP;
    QLabel *ToIP;
    QPushButton *AddIPrangeToScan;
    QPushButton *DelIPrangeToScan;
    TListView *IP2ScanList;
    TListView *IPresult;
    QLabel *Label30;
    QLabel *Label31;
    QLineEdit *PingS3;
    QLineEdit *PingT3;
    QPushButton *IPScanStart;
    QPushButton *IPScanStop;
    QPushButton *IPScanClear;
    TAnimate *Ani7;
    TStatusBar *IPScanStatusBar;

    static constexpr int ScanGaugePanel = 1;
    static constexpr int DNSGaugePanel = 3;
    static constexpr int StatusPanel = 5;
    enum ResultColumn { ColIP, ColMsecs, ColNsLookUp };

    void IPScanStartClick();
    void IPScanStopClick();
    void IPScanClearClick();
    void RAClick();
    void RBClick();
    void RCClick();
    void AddIPrangeToScanClick();
    void AddIPv6RangeClick();
    void AddIPv6LinkClick();
    void DelIPrangeToScanClick();
    void IP2ScanListClick(QTreeWidgetItem *row);
    void AddthisIPtotheIPmonitor1Click();
    void AddthisHosttotheIPmonitor2Click();
    void TraceRoutetothisIP1Click();

private:
    void ConnectEditor();
    void SetClass(int fixedOctets);
    int FixedOctets() const;
    void PrefixChange(int octet);
    void FirstOctetChange(int octet);
    void LastOctetChange(int octet);
    void RecalcFromOctets();
    void RecalcFromNumbers();
    void ShowFromTo();
    bool Validate(bool focusInvalid);
    void IP2ScanListChange();
    void SendSelected(int column, bool skipPlaceholders);
    QList<QLineEdit *> FirstOctets() const;
    QList<QLineEdit *> LastOctets() const;
    // Above zero while the editor sets its own controls: the change handlers
    // then do nothing.
    int m_silent = 0;
    QWidget *MakeRangePage();
    QGroupBox *MakeIPv6Group(QWidget *page);
    void AddRangeRow(const QStringList &texts);
    QWidget *MakeResultPage();
    void BuildPopup();
};
