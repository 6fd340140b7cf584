#include "portscan/Thread_PortScan.h"

#include "app/Handoff.h"
#include "app/widgets/TListView.h"
#include "app/widgets/TStatusBar.h"
#include "net/Wsocket.h"
#include "portscan/ServiceTable.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

struct Thread_PortScan::Attempt {
    std::unique_ptr<TWSocket> socket;
    // Still awaiting an answer, or an open connection: not to be reclaimed.
    bool InUse = true;
};

Thread_PortScan::Thread_PortScan(QObject *parent) : TToolThread(parent) {
    setObjectName(QStringLiteral("Thread_PortScan"));
    StatusPanel = kStatusPanel;
    ResolvedPanel = kResolvedPanel;
}

Thread_PortScan::~Thread_PortScan() = default;

void Thread_PortScan::Execute() {
    // Sorting by a header click stays off while rows arrive; the worker's end
    // turns it back on.
    SortedList = List;
    if (List)
        Synchronize([this] { List->SetSortOnClick(false); });
    // Every step to the window is one hand-off that applies the changes of one
    // moment of the scan in their order. The per-port steps carry copies of
    // their texts and are posted in order without waiting for the window, so a
    // scan is paced by its connections, not by thread switches; the window
    // shows the same changes in the same order, and the blocking steps that
    // follow (data, the end, "Stopped") still come after them.
    Synchronize([this] {
        if (StatusBar) {
            StatusBar->SetPanelText(kResolvedPanel, QString());
            StatusBar->SetPanelText(kStatusPanel, QString());
            StatusBar->SetPanelText(kLastSentPanel, QStringLiteral("0"));
            StatusBar->SetPanelText(kLastReceivedPanel, QStringLiteral("0"));
            StatusBar->SetGauge(kGaugePanel, 0);
        }
        if (DataMemo)
            DataMemo->clear();
    });

    m_pending = 0;
    m_answerCounter = qint64(StartPort) - 1;
    const int maxPending = qMax(1, MaxPending);
    for (qint64 port = StartPort; port <= StopPort && !Terminated(); ++port) {
        if (!StartAttempt(qint32(port)))
            break;
        ++m_pending;
        const QString sent = QString::number(port);
        const QString waiting = WaitingText();
        qvx::PostToMainThread([this, sent, waiting] {
            if (StatusBar) {
                StatusBar->SetPanelText(kLastSentPanel, sent);
                StatusBar->SetPanelText(kStatusPanel, waiting);
            }
        });
        WaitWhile([this, maxPending] { return m_pending >= maxPending; });
        if (!Terminated())
            ReclaimOne();
    }
    if (!m_connectFailed)
        WaitWhile([this] { return m_pending > 0; });

    // Open connections are closed with the rest: the scan leaves nothing behind.
    for (std::unique_ptr<Attempt> &attempt : m_sockets)
        attempt->socket->Close();
    m_sockets.clear();
    SetStatus(m_connectFailure);
}

bool Thread_PortScan::StartAttempt(qint32 port) {
    auto attempt = std::make_unique<Attempt>();
    Attempt *const self = attempt.get();
    attempt->socket = std::make_unique<TWSocket>();
    TWSocket *const socket = attempt->socket.get();
    m_sockets.push_back(std::move(attempt));

    socket->OnSessionConnected = [this, self](TWSocket *sender, int error) {
        SessionConnected(self, sender, error);
    };
    socket->OnSessionClosed = [this, self](TWSocket *, int) { SessionClosed(self); };
    // Errors of single attempts are not reported; one inside Connect ends the scan.
    socket->OnError = [this](TWSocket *sender) {
        if (m_inConnect && !m_connectFailed) {
            m_connectFailed = true;
            m_connectFailure = sender->LastErrorMessage();
        }
    };
    // Without a reader the socket drops what arrives: nothing is shown.
    if (ViewData)
        socket->OnDataAvailable = [this](TWSocket *sender, int) { DataAvailable(sender); };
    socket->SetMultiThreaded(true);
    m_inConnect = true;
    try {
        socket->SetAddr(ScanHost);
        socket->SetPort(QString::number(port));
        self->InUse = true;
        socket->Connect();
    } catch (const ESocketException &error) {
        m_connectFailed = true;
        m_connectFailure = error.Message();
    }
    m_inConnect = false;
    if (!m_connectFailed)
        return true;
    // The attempt never started, so no answer will come for it: the scan ends
    // here and says why instead of waiting for ever.
    m_connectFailure = QStringLiteral("Error : cannot connect to ") + ScanHost + QStringLiteral(" : ") +
                       m_connectFailure.simplified();
    return false;
}

void Thread_PortScan::WaitWhile(const std::function<bool()> &condition) {
    // The worker's own dispatching runs the socket handlers; a Stop wakes it.
    while (!Terminated() && condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void Thread_PortScan::ReclaimOne() {
    for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it) {
        if ((*it)->InUse)
            continue;
        (*it)->socket->Close();
        m_sockets.erase(it);
        return;
    }
}

QString Thread_PortScan::WaitingText() const {
    return QStringLiteral("Waiting for ") + QString::number(m_pending) + QStringLiteral(" Replies");
}

int Thread_PortScan::GaugeValue() const {
    // A one-port range has nothing to divide: its only answer completes it.
    if (StopPort == StartPort)
        return 100;
    return int((m_answerCounter - StartPort) * 100 / (qint64(StopPort) - StartPort));
}

void Thread_PortScan::SessionConnected(Attempt *attempt, TWSocket *socket, int error) {
    if (error != 0)
        attempt->InUse = false;
    ++m_answerCounter;
    const QString port = socket->GetRemotePort();
    const QString peer = error == 0 ? socket->GetPeerAddr() : QString();
    const QString service = error == 0 ? GetServiceFromPort(port.toInt()) : QString();
    const QString waiting = WaitingText(); // still counts this attempt
    const int gauge = GaugeValue();
    qvx::PostToMainThread([this, error, port, peer, service, waiting, gauge] {
        if (error == 0) {
            if (StatusBar)
                StatusBar->SetPanelText(kResolvedPanel, peer);
            if (List)
                List->scrollToItem(List->AddRow({port, service, QString()}));
        }
        if (StatusBar) {
            StatusBar->SetPanelText(kLastReceivedPanel, port);
            StatusBar->SetPanelText(kStatusPanel, waiting);
            StatusBar->SetGauge(kGaugePanel, gauge);
        }
    });
    --m_pending;
}

void Thread_PortScan::SessionClosed(Attempt *attempt) {
    Succeeded = true;
    attempt->InUse = false;
}

void Thread_PortScan::DataAvailable(TWSocket *socket) {
    const QByteArray data = socket->ReceiveStr();
    if (data.isEmpty())
        return;
    const QString port = socket->GetRemotePort();
    if (port == QLatin1String("19") && ChargenProtect) {
        Synchronize([this] {
            if (DataMemo)
                DataMemo->appendPlainText(
                    QStringLiteral("Port 19 chargen detected - protection on : socket closed"));
        });
        socket->Close();
        return;
    }
    // A chunk waits for the window: a flood is paced by what the log can take.
    // Texts are 8-bit: every byte shows as the character of the same code.
    const QString text = QString::fromLatin1(data);
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    const QString firstLine = lineFeed < 0 ? QString() : text.left(lineFeed);
    const QString service = GetServiceFromPort(port.toInt());
    Synchronize([this, port, text, firstLine, service] {
        if (DataMemo) {
            DataMemo->appendPlainText(QStringLiteral("DATA begin for port ") + port + QStringLiteral(" [") +
                                      service + QStringLiteral("]:"));
            DataMemo->appendPlainText(text);
            DataMemo->appendPlainText(QStringLiteral("DATA end."));
            DataMemo->appendPlainText(QString());
        }
        if (List)
            for (int row = 0; row < List->RowCount(); ++row)
                if (QTreeWidgetItem *item = List->topLevelItem(row); item->text(0) == port)
                    item->setText(kDataColumn, firstLine);
    });
}
