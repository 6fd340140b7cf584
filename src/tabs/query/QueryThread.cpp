#include "tabs/query/QueryThread.h"

#include "query/QueryExchange.h"

#include <QPlainTextEdit>
#include <QTextCursor>

class TQueryThread::Report final : public TQueryReport {
public:
    explicit Report(TQueryThread &worker) : m_worker(worker) {}

    void Resolved(const QString &text) override { m_worker.SetResolved(text); }
    void Status(const QString &text) override { m_worker.SetStatus(text); }
    void Answer(const QString &text) override {
        m_worker.Succeeded = true;
        m_worker.AppendToMemo(text);
    }

private:
    TQueryThread &m_worker;
};

TQueryThread::TQueryThread(const QString &port, const QString &threadName, QObject *parent)
    : TToolThread(parent), m_port(port) {
    setObjectName(threadName);
}

TQueryThread::~TQueryThread() = default;

void TQueryThread::Execute() {
    StatusPanel = StatusPanelIndex;
    ResolvedPanel = ResolvedPanelIndex;
    Report report(*this);
    TQueryExchange exchange({QueryText, ServerHost, m_port}, report, [this] { return Terminated(); });
    exchange.Run();
}

void TQueryThread::AppendToMemo(const QString &text) {
    if (text.isEmpty())
        return;
    m_memoText = text;
    Synchronize([this] {
        if (!ResultMemo)
            return;
        // Appended at the end without moving the reader's cursor or view.
        QTextCursor end(ResultMemo->document());
        end.movePosition(QTextCursor::End);
        end.insertText(m_memoText);
    });
}

Thread_Finger::Thread_Finger(QObject *parent)
    : TQueryThread(QStringLiteral("79"), QStringLiteral("Thread_Finger"), parent) {}

Thread_Whois::Thread_Whois(QObject *parent)
    : TQueryThread(QStringLiteral("43"), QStringLiteral("Thread_Whois"), parent) {}
