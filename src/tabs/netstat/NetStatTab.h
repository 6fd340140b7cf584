#pragma once

#include "ui/ToolTab.h"

#include <QString>

struct TNetStatSettings;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TListView;
class TStatusBar;

// The Net Stats tab: the machine's connections and protocol counters.
class TNetStatTab final : public TToolTab {
    Q_OBJECT

public:
    explicit TNetStatTab(TToolHost *host, QWidget *parent = nullptr);

    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;
    // Start-up: on the page of connections.
    void BeforeSettingsRestore() override;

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
    // Copies the options of a run; a message when a delay in use is no whole
    // number of seconds >= 0.
    QString ReadSettings(TNetStatSettings *settings) const;
};
