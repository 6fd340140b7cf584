#pragma once

#include "tabs/query/QueryTab.h"

// The Whois tab: a query text, a server, and the server's answer.
class TWhoisTab final : public TQueryTab {
    Q_OBJECT

public:
    explicit TWhoisTab(TToolHost *host, QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QComboBox *WhoisCB1;
    QComboBox *WhoisCB2;
    QPushButton *WhoisStart;
    QPushButton *WhoisStop;
    QPushButton *WhoisClear;
    TAnimate *Ani1;
    QPlainTextEdit *Memo1;
    TStatusBar *WhoisStatusBar;

    void WhoisStartClick();
    void WhoisStopClick();
    void WhoisClearClick();

    // "Try to find the right server": "whois.nic." and the query's last label.
    static QString DerivedServer(const QString &query);

    // The server history is seeded once the settings are restored.
    void SettingsRestored() override;

protected:
    bool ServerBoxEditable() const override;
    void BeforeResolve() override;
    TQueryThread *NewWorker() const override;
};
