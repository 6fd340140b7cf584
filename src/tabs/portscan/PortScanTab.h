#pragma once

#include "ui/ToolTab.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidgetItem;
class TAnimate;
class TListView;
class TStatusBar;

// The Port Scan tab: a host, a port range and one row per open port.
class TPortScanTab final : public TToolTab {
    Q_OBJECT

public:
    explicit TPortScanTab(TToolHost *host, QWidget *parent = nullptr);

    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;

    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label7;
    QComboBox *ScanCB;
    QLineEdit *ScanStartVal;
    QLineEdit *ScanStopVal;
    QPushButton *ScanStart;
    QPushButton *ScanStop;
    QPushButton *ScanClear;
    TAnimate *Ani3;
    TListView *lvPortScan;
    TStatusBar *PSStatusBar;

    static constexpr int ResolvedPanel = 1;
    static constexpr int GaugePanel = 2;
    static constexpr int LastSentPanel = 4;
    static constexpr int LastReceivedPanel = 6;
    static constexpr int StatusPanel = 8;

    // "Simultaneous connections :" of the options dialog, used while the dialog
    // has no box named PortScanSimulConn.
    QString PortScanSimulConn = QStringLiteral("1");
    // "Attempt time-out (ms) :" likewise, while there is no PortScanAttemptTimeout box.
    QString PortScanAttemptTimeout = QStringLiteral("2000");

    void ScanStartClick();
    void ScanStopClick();
    void ScanClearClick();
    // Shows a row's data text in the full-data log.
    void lvPortScanClick(QTreeWidgetItem *item);
    // The memo of the full-data window, null when that window does not exist.
    QPlainTextEdit *PortScanDATA() const;
    QString SimulConnText() const;
};
