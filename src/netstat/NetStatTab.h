#pragma once

#include <QWidget>

class QGroupBox;
class QPushButton;
class QTabWidget;
class TForm1;
class TListView;
class TStatusBar;

// The Net Stats tab: the machine's connections and protocol counters.
class TNetStatTab final : public QWidget {
    Q_OBJECT

public:
    explicit TNetStatTab(TForm1 *form, QWidget *parent = nullptr);

    QTabWidget *NetStatPages;
    QWidget *TabSheet7; // "&Connections List"
    QWidget *ProtocolsPage;
    QTabWidget *ProtocolPages;
    TListView *LV_NETSTAT;
    TStatusBar *NetStatStatusBar;
    TListView *IPSTAT;
    QGroupBox *GroupTCP;
    TListView *TCPSTAT;
    QGroupBox *GroupUDP;
    TListView *UDPSTAT;
    TListView *ICMPSTAT;
    QPushButton *NetStatStart;
    QPushButton *NetStatStop;

    static constexpr int StatusPanel = 1;

    void NetStatStartClick();
    void NetStatStopClick();

private:
    TForm1 *m_form;
};
