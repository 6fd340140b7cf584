#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QPlainTextEdit;

// "Port Scan Full DATA display": a tool window that stays on top and logs
// everything the scanned ports sent. It exists for the whole run; the action
// that shows it is unchecked again when the user closes it.
class TPortScanFullDataForm final : public QWidget {
    Q_OBJECT

public:
    explicit TPortScanFullDataForm(QWidget *parent = nullptr);

    QPlainTextEdit *PortScanDATA;
    // Act_PortScanFullDATADisplay, set by the start-up.
    QPointer<QAction> DisplayAction;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_placed = false;
};
