#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidgetItem;
class TAnimate;
class TForm1;
class TListView;
class TStatusBar;

// The Port Scan tab: a host, a port range and one row per open port.
class TPortScanTab final : public QWidget {
    Q_OBJECT

public:
    explicit TPortScanTab(TForm1 *form, QWidget *parent = nullptr);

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

    void ScanStartClick();
    void ScanStopClick();
    void ScanClearClick();
    // Shows a row's data text in the full-data log.
    void lvPortScanClick(QTreeWidgetItem *item);
    // The memo of the full-data window, null when that window does not exist.
    QPlainTextEdit *PortScanDATA() const;
    QString SimulConnText() const;

private:
    TForm1 *m_form;
};
