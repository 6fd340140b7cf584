#pragma once

#include "ui/ToolTab.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAnimate;
class TQueryThread;
class TStatusBar;

// The object names of one query tab's controls.
struct TQueryTabNames {
    const char *sheet;
    const char *queryLabel;
    const char *serverLabel;
    const char *queryBox;
    const char *serverBox;
    const char *start;
    const char *stop;
    const char *clear;
    const char *animation;
    const char *memo;
    const char *statusBar;
};

// What Whois and Finger share: a query text, a server, the server's whole
// answer in a memo, and the Start that checks both boxes, resolves the server
// (through the DNS cache when the tool's option is on) and starts the worker.
class TQueryTab : public TToolTab {
    Q_OBJECT

public:
    TToolControls Controls() const override;
    void SetRunning(bool running) override;
    QList<QWidget *> EnterBoxes() const override;

    // Status bar panels, shared with the worker.
    static constexpr int ResolvedPanel = 1;
    static constexpr int StatusPanel = 3;

protected:
    // `toolWord` is "Whois" or "Finger": the word of the status texts, of the
    // tool's DNS cache option and of its settings section.
    TQueryTab(TTool tool, const QString &toolWord, const TQueryTabNames &names, TToolHost *host,
              QWidget *parent);

    void StartQuery(bool autoClear);
    void StopQuery();
    void ClearQuery();
    // The server box while idle: Whois keeps it disabled while the server is
    // derived from the query.
    virtual bool ServerBoxEditable() const { return true; }
    // Just before the server is resolved (Whois derives it here).
    virtual void BeforeResolve() {}
    virtual TQueryThread *NewWorker() const = 0;

    QLabel *m_queryLabel;
    QLabel *m_serverLabel;
    QComboBox *m_queryBox;
    QComboBox *m_serverBox;
    QPushButton *m_start;
    QPushButton *m_stop;
    QPushButton *m_clear;
    TAnimate *m_animation;
    QPlainTextEdit *m_memo;
    TStatusBar *m_statusBar;

private:
    // The host the worker connects to, or empty when the run must not go on
    // (the status panel then says why).
    QString ResolveServer();

    QString m_toolWord;
};
