#pragma once

#include <QMainWindow>

class QTabWidget;
class TWhoisTab;
class TFingerTab;
class TDNSTab;
class TPingTrackTab;
class TPingTab;
class TTraceTab;
class TPortScanTab;
class TIPScanTab;
class TNetStatTab;
class TTimeTab;

// The main window: one tab per tool, the menus and actions, and the tool
// controller that every tab's Start, Stop and Clear go through.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QTabWidget *PageControl1 = nullptr;
    TWhoisTab *TabSheet1 = nullptr;
    TFingerTab *TabSheet2 = nullptr;
    TDNSTab *TabSheet15 = nullptr;
    TPingTrackTab *TabSheet14 = nullptr;
    TPingTab *TabSheet8 = nullptr;
    TTraceTab *TabSheet4 = nullptr;
    TPortScanTab *TabSheet3 = nullptr;
    TIPScanTab *TabSheet11 = nullptr;
    TNetStatTab *TabSheet6 = nullptr;
    TTimeTab *TabSheet18 = nullptr;

private:
    void FormCreate();
};
