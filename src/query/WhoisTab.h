#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAnimate;
class TForm1;
class TStatusBar;

// The Whois tab: a query text, a server, and the server's answer.
class TWhoisTab final : public QWidget {
    Q_OBJECT

public:
    explicit TWhoisTab(TForm1 *form, QWidget *parent = nullptr);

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

    // Status bar panels.
    static constexpr int ResolvedPanel = 1;
    static constexpr int StatusPanel = 3;

    void WhoisStartClick();
    void WhoisStopClick();
    void WhoisClearClick();

    // "Try to find the right server": "whois.nic." and the query's last label.
    static QString DerivedServer(const QString &query);

private:
    TForm1 *m_form;
};
