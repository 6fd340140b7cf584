#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QTimer;
class TWSocket;

// Where the client stands (State).
enum TSmtpState {
    smtpReady,
    smtpDnsLookup,
    smtpConnecting,
    smtpConnected,
    smtpInternalReady,
    smtpWaitingBanner,
    smtpWaitingResponse,
    smtpAbort
};

// What a request asked for (OnRequestDone).
enum TSmtpRequest {
    smtpConnect,
    smtpHelo,
    smtpMailFrom,
    smtpVrfy,
    smtpRcptTo,
    smtpData,
    smtpQuit,
    smtpRset,
    smtpOpen,
    smtpMail,
    smtpCustom
};

// The steps of a high-level request.
enum TSmtpFct {
    smtpFctNone,
    smtpFctHelo,
    smtpFctConnect,
    smtpFctMailFrom,
    smtpFctRcptTo,
    smtpFctData,
    smtpFctVrfy,
    smtpFctQuit,
    smtpFctRset
};

enum TSmtpContentType { smtpHTML, smtpPlainText };

// A request that the client cannot take in its present state.
class SmtpException : public std::runtime_error {
public:
    explicit SmtpException(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

class TCustomSmtpClient;
using TSmtpDisplay = std::function<void(TCustomSmtpClient *Sender, const QString &Text)>;
using TSmtpRequestDone = std::function<void(TCustomSmtpClient *Sender, TSmtpRequest Request, int Error)>;
// One body line, asked for by number from 0; `More` false when there is none.
using TSmtpGetData =
    std::function<void(TCustomSmtpClient *Sender, int LineNum, QByteArray &Line, int MaxLen, bool &More)>;
using TSmtpHeaderLine = std::function<void(TCustomSmtpClient *Sender, QByteArray &Line, int Size)>;
using TSmtpProcessHeader = std::function<void(TCustomSmtpClient *Sender, QList<QByteArray> &Lines)>;
using TSmtpSessionEvent = std::function<void(TCustomSmtpClient *Sender, int Error)>;

// An SMTP client (RFC 5321) on one TWSocket, as a state machine driven by the
// socket's events: every request sends one command and returns at once; the
// reply ends it later with OnRequestDone, a queued call on the thread that
// owns the client. Open (Connect, Helo) and Mail (MailFrom, RcptTo, Data) run
// their steps one after the other; after a failed step only Quit still runs.
//
// Nothing is sent that could end a line early: envelope addresses and the
// HELO name holding CR, LF or NUL end their request with an error before
// anything goes out, header values are kept on one line, body lines are split
// at every line break and to the line length limit and dot-stuffed. Every
// wait for the server (connect with its greeting, each reply, each body line
// leaving) is bounded by WaitTimeoutMs; when it runs out the request ends as
// an Abort does, with 426, saying that the server did not answer in time. A
// reply is bounded too, in the length of a line and in its number of lines.
// No exception leaves a socket event.
class TCustomSmtpClient : public QObject {
public:
    explicit TCustomSmtpClient(QObject *parent = nullptr);
    ~TCustomSmtpClient() override;
    Q_DISABLE_COPY_MOVE(TCustomSmtpClient)

    QString Host;
    QString Port = QStringLiteral("25");
    // The name sent with HELO; the local host name when empty.
    QString SignOn;
    // Envelope sender and recipients.
    QString FromName;
    QStringList RcptName;
    QString HdrFrom;
    QString HdrTo;
    QString HdrReplyTo;
    QString HdrReturnPath;
    QString HdrSubject;
    QString HdrSender;
    // The text is sent as UTF-8 and labelled so.
    QString CharSet = QStringLiteral("utf-8");
    TSmtpContentType ContentType = smtpPlainText;
    int Tag = 0;
    // Bound of each wait for the server, in milliseconds.
    int WaitTimeoutMs = 60000;

    TSmtpState State() const { return m_state; }
    QString ErrorMessage() const { return m_errorMessage; }
    QString LastResponse() const { return m_lastResponse; }
    // The status code of the last reply line (or of the client's own error).
    int StatusCode() const { return m_statusCode; }
    // Whether the connection to the server is up.
    bool Connected() const;

    TSmtpDisplay OnDisplay;
    TSmtpDisplay OnCommand;
    TSmtpDisplay OnResponse;
    TSmtpGetData OnGetData;
    TSmtpHeaderLine OnHeaderLine;
    TSmtpProcessHeader OnProcessHeader;
    TSmtpRequestDone OnRequestDone;
    TSmtpSessionEvent OnSessionConnected;
    TSmtpSessionEvent OnSessionClosed;

    // Requests; each throws SmtpException when the client cannot take it
    // (not ready, already connected, not connected, no recipient).
    void Connect();
    void Helo();
    void Vrfy();
    void MailFrom();
    void RcptTo();
    void Data();
    void Quit();
    void Rset();
    // Sends one command of the caller's own, accepting any reply below 500.
    void Custom(const QString &command);
    void Open();
    void Mail();
    // Ends any request at once and closes the connection; a request under
    // way ends with 426 "426 Operation aborted.".
    void Abort();

protected:
    // The body line `lineNum` (from 0); the default asks OnGetData.
    virtual void TriggerGetData(int lineNum, QByteArray &line, int maxLen, bool &more);
    // Called when the DATA command has been accepted, before the header is
    // built: a derived client prepares its body there.
    virtual void PrepareData() {}
    // The header lines built from the Hdr fields, before OnProcessHeader.
    virtual void PrepareHeader(QList<QByteArray> &lines) { Q_UNUSED(lines); }
    // "text/plain; charset=\"utf-8\"".
    QByteArray ContentTypeValue() const;

private:
    using TNext = void (TCustomSmtpClient::*)();

    void CheckReady() const;
    void CheckConnected() const;
    void StartRequest(TSmtpRequest request);
    void ExecAsync(TSmtpRequest request, const QByteArray &command, QList<int> okResponses, TNext next);
    void SendCommand(const QByteArray &command);
    void StartHighLevel(TSmtpRequest request, QList<TSmtpFct> steps);
    void NextFct();
    void StepDone(int error);
    void Finish(TSmtpRequest request, int error);
    void Fail(int code, const QString &line);
    void ArmTimer();
    void AbortWith(const QString &response);
    void CutOff(const QString &response, const char *what);

    void DnsLookupDone(int error);
    void SessionConnected(int error);
    void SessionClosed(int error);
    void DataAvailable();
    void DataSent();
    void ProcessLine(const QByteArray &line);
    void ConnectFailed(int code, const QString &description);
    void CloseOnPurpose();
    void TimedOut();

    void SimpleNext();
    void RcptToNext();
    void DataNext();
    void DataDone();
    void QuitNext();
    void SendNextDataLine();

    TWSocket *m_socket;
    QTimer *m_timer;
    TSmtpState m_state = smtpReady;
    QString m_errorMessage;
    QString m_lastResponse;
    int m_statusCode = 0;

    QByteArray m_received;
    // Lines of the multi-line reply coming in, so far.
    int m_replyLines = 0;
    // The request under way, its accepted codes and the step that takes its
    // final reply.
    bool m_requestActive = false;
    TSmtpRequest m_request = smtpConnect;
    QList<int> m_okResponses;
    TNext m_next = nullptr;
    int m_requestError = 0;
    // A high-level request: its steps still to run and its first error.
    bool m_highLevel = false;
    TSmtpRequest m_fctRequest = smtpOpen;
    QList<TSmtpFct> m_fctSet;
    int m_fctError = 0;
    QString m_fctErrorMessage;
    QString m_fctLastResponse;
    // The recipient being sent, and the body lines still to go.
    int m_rcptIndex = 0;
    bool m_sendingData = false;
    QList<QByteArray> m_dataPending;
    int m_dataLineNum = 0;
    bool m_dataSourceDone = false;
    // A reply that came while none was awaited, kept for the close that
    // usually follows it.
    int m_unsolicitedCode = 0;
    // The client closes the connection itself: its close is no failure.
    bool m_closingOnPurpose = false;
};
