#include "notify/CustomSmtpClient.h"

#include "core/LogCategories.h"
#include "net/ByteReader.h"
#include "net/Wsocket.h"
#include "notify/MailText.h"

#include <QSysInfo>
#include <QTimer>

namespace {

// The receive buffer: a reply line longer than this is refused.
constexpr qsizetype ReceiveBufferSize = 4096;
// Body lines are asked for with this limit; longer ones are split, not cut.
constexpr int MaxDataLineLength = 1023;
// Lines of one multi-line reply: far more than any server's list of
// extensions; a server that goes on without end is cut off here instead of
// keeping the client busy until its wait runs out.
constexpr int MaxReplyLines = 200;

const char *const NotReady = "SMTP component not ready";
const char *const AlreadyConnected = "SMTP component already connected";
const char *const NotConnected = "SMTP component not connected";
const char *const NoRecipient = "RcptName list is empty";
const QString Aborted = QStringLiteral("426 Operation aborted.");
const QString UnsafeText =
    QStringLiteral("500 Not sent: an address or the HELO name holds a line break or NUL");

// "MAIL FROM:" and "RCPT TO:" arguments: as given (trimmed) when they carry
// their angle brackets, else put inside them.
QByteArray AngleAddress(const QString &address) {
    const QString trimmed = address.trimmed();
    if (trimmed.contains(QLatin1Char('<')) && trimmed.contains(QLatin1Char('>')))
        return trimmed.toUtf8();
    return '<' + trimmed.toUtf8() + '>';
}

// The status code of a reply line: its leading digits (RFC 5321 4.2), and
// whether the line continues the reply ("250-...").
struct TReplyCode {
    int Code = 0;
    bool Continued = false;
};

TReplyCode ParseReplyCode(const QByteArray &line) {
    TByteReader reader(line);
    TReplyCode reply;
    quint8 byte = 0;
    int digits = 0;
    while (reader.U8(byte)) {
        if (byte >= '0' && byte <= '9' && digits < 6) {
            reply.Code = reply.Code * 10 + (byte - '0');
            ++digits;
            continue;
        }
        reply.Continued = digits > 0 && byte == '-';
        break;
    }
    return reply;
}

// Runs one socket event of the client; nothing it throws may reach the event
// loop.
template <typename F> void Guarded(const char *where, F &&step) {
    try {
        step();
    } catch (const SmtpException &e) {
        qCWarning(lcNotify) << "SMTP client," << where << ":" << e.Message();
    } catch (const std::exception &e) {
        qCWarning(lcNotify) << "SMTP client," << where << ":" << e.what();
    }
}

} // namespace

SmtpException::SmtpException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

TCustomSmtpClient::TCustomSmtpClient(QObject *parent)
    : QObject(parent), m_socket(new TWSocket(this)), m_timer(new QTimer(this)) {
    // Notifications keep to IPv4, the addresses their settings were made for.
    m_socket->SetFamily(TAddressFamily::IPv4);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { Guarded("time-out", [this] { TimedOut(); }); });
    m_socket->OnDnsLookupDone = [this](TWSocket *, int error) {
        Guarded("lookup", [&] { DnsLookupDone(error); });
    };
    m_socket->OnSessionConnected = [this](TWSocket *, int error) {
        Guarded("connect", [&] { SessionConnected(error); });
    };
    m_socket->OnSessionClosed = [this](TWSocket *, int error) {
        Guarded("close", [&] { SessionClosed(error); });
    };
    m_socket->OnDataAvailable = [this](TWSocket *, int) { Guarded("receive", [&] { DataAvailable(); }); };
    m_socket->OnDataSent = [this](TWSocket *, int) { Guarded("send", [&] { DataSent(); }); };
    // Refusals and failing calls of the socket are told here instead of being
    // thrown; the step that made the call looks at the socket's state.
    m_socket->OnError = [](TWSocket *socket) {
        qCDebug(lcNotify) << "SMTP socket:" << socket->LastErrorMessage();
    };
}

TCustomSmtpClient::~TCustomSmtpClient() {
    m_socket->OnSessionClosed = nullptr;
    m_socket->OnDnsLookupDone = nullptr;
}

bool TCustomSmtpClient::Connected() const {
    return m_socket->State() == wsConnected;
}

QByteArray TCustomSmtpClient::ContentTypeValue() const {
    const QByteArray type = ContentType == smtpHTML ? QByteArrayLiteral("text/html") : "text/plain";
    return type + "; charset=\"" + HeaderValueOneLine(CharSet).remove(QLatin1Char('"')).toUtf8() + '"';
}

// ---------------------------------------------------------------- requests

void TCustomSmtpClient::CheckReady() const {
    if (m_state != smtpReady && m_state != smtpInternalReady)
        throw SmtpException(QString::fromLatin1(NotReady));
}

void TCustomSmtpClient::CheckConnected() const {
    if (!Connected())
        throw SmtpException(QString::fromLatin1(NotConnected));
}

void TCustomSmtpClient::StartRequest(TSmtpRequest request) {
    m_request = request;
    m_requestError = 0;
    if (!m_highLevel)
        m_requestActive = true;
}

void TCustomSmtpClient::ExecAsync(TSmtpRequest request, const QByteArray &command, QList<int> okResponses,
                                  TNext next) {
    StartRequest(request);
    m_okResponses = std::move(okResponses);
    m_next = next;
    m_state = smtpWaitingResponse;
    ArmTimer();
    SendCommand(command);
}

void TCustomSmtpClient::SendCommand(const QByteArray &command) {
    const QString text = QString::fromUtf8(command);
    if (OnCommand)
        OnCommand(this, text);
    if (OnDisplay)
        OnDisplay(this, QStringLiteral("> ") + text);
    m_socket->SendStr(command + "\r\n");
}

void TCustomSmtpClient::Connect() {
    CheckReady();
    if (m_socket->State() != wsClosed)
        throw SmtpException(QString::fromLatin1(AlreadyConnected));
    StartRequest(smtpConnect);
    m_received.clear();
    m_replyLines = 0;
    m_unsolicitedCode = 0;
    m_state = smtpDnsLookup;
    ArmTimer();
    // A dotted address completes before DnsLookup returns.
    m_socket->DnsLookup(Host);
}

void TCustomSmtpClient::Helo() {
    CheckReady();
    CheckConnected();
    if (HasLineBreakOrNul(SignOn)) {
        StartRequest(smtpHelo);
        return Fail(500, UnsafeText);
    }
    QString name = SignOn.trimmed();
    if (name.isEmpty())
        name = QSysInfo::machineHostName();
    if (name.isEmpty() || HasLineBreakOrNul(name))
        name = QStringLiteral("localhost");
    ExecAsync(smtpHelo, "HELO " + name.toUtf8(), {250}, &TCustomSmtpClient::SimpleNext);
}

void TCustomSmtpClient::Vrfy() {
    CheckReady();
    CheckConnected();
    ExecAsync(smtpVrfy, "VRFY " + HeaderValueOneLine(HdrTo).toUtf8(), {250}, &TCustomSmtpClient::SimpleNext);
}

void TCustomSmtpClient::MailFrom() {
    CheckReady();
    CheckConnected();
    if (HasLineBreakOrNul(FromName)) {
        StartRequest(smtpMailFrom);
        return Fail(500, UnsafeText);
    }
    ExecAsync(smtpMailFrom, "MAIL FROM:" + AngleAddress(FromName), {250}, &TCustomSmtpClient::SimpleNext);
}

void TCustomSmtpClient::RcptTo() {
    CheckReady();
    CheckConnected();
    if (RcptName.isEmpty())
        throw SmtpException(QString::fromLatin1(NoRecipient));
    for (const QString &rcpt : std::as_const(RcptName)) {
        if (HasLineBreakOrNul(rcpt)) {
            StartRequest(smtpRcptTo);
            return Fail(500, UnsafeText);
        }
    }
    m_rcptIndex = 0;
    ExecAsync(smtpRcptTo, "RCPT TO:" + AngleAddress(RcptName.first()), {250, 251},
              &TCustomSmtpClient::RcptToNext);
}

void TCustomSmtpClient::Data() {
    CheckReady();
    CheckConnected();
    ExecAsync(smtpData, "DATA", {354}, &TCustomSmtpClient::DataNext);
}

void TCustomSmtpClient::Quit() {
    CheckReady();
    if (!Connected()) {
        // Nothing to say goodbye to: the request ends at once.
        StartRequest(smtpQuit);
        return StepDone(0);
    }
    ExecAsync(smtpQuit, "QUIT", {221}, &TCustomSmtpClient::QuitNext);
}

void TCustomSmtpClient::Rset() {
    CheckReady();
    CheckConnected();
    ExecAsync(smtpRset, "RSET", {250}, &TCustomSmtpClient::SimpleNext);
}

void TCustomSmtpClient::Custom(const QString &command) {
    CheckReady();
    CheckConnected();
    if (HasLineBreakOrNul(command)) {
        StartRequest(smtpCustom);
        return Fail(500, UnsafeText);
    }
    ExecAsync(smtpCustom, command.toUtf8(), {}, &TCustomSmtpClient::SimpleNext);
}

void TCustomSmtpClient::Open() {
    CheckReady();
    if (m_socket->State() != wsClosed)
        throw SmtpException(QString::fromLatin1(AlreadyConnected));
    StartHighLevel(smtpOpen, {smtpFctConnect, smtpFctHelo});
}

void TCustomSmtpClient::Mail() {
    CheckReady();
    CheckConnected();
    if (RcptName.isEmpty())
        throw SmtpException(QString::fromLatin1(NoRecipient));
    // An address that could start a command of its own stops the whole
    // transaction before its first command.
    bool unsafe = HasLineBreakOrNul(FromName);
    for (const QString &rcpt : std::as_const(RcptName))
        unsafe = unsafe || HasLineBreakOrNul(rcpt);
    if (unsafe) {
        StartRequest(smtpMail);
        m_lastResponse = m_errorMessage = UnsafeText;
        m_statusCode = 500;
        return Finish(smtpMail, 500);
    }
    StartHighLevel(smtpMail, {smtpFctMailFrom, smtpFctRcptTo, smtpFctData});
}

void TCustomSmtpClient::Abort() {
    AbortWith(Aborted);
}

void TCustomSmtpClient::AbortWith(const QString &response) {
    const bool active = m_requestActive;
    const TSmtpRequest request = m_highLevel ? m_fctRequest : m_request;
    m_state = smtpAbort;
    m_timer->stop();
    m_next = nullptr;
    m_sendingData = false;
    m_dataPending.clear();
    m_fctSet.clear();
    m_highLevel = false;
    m_closingOnPurpose = true;
    m_socket->Abort();
    m_closingOnPurpose = false;
    m_state = smtpReady;
    if (!active)
        return;
    m_lastResponse = m_errorMessage = response;
    m_statusCode = 426;
    Finish(request, 426);
}

// ---------------------------------------------------------------- high level

void TCustomSmtpClient::StartHighLevel(TSmtpRequest request, QList<TSmtpFct> steps) {
    m_highLevel = true;
    m_requestActive = true;
    m_fctRequest = request;
    m_fctSet = std::move(steps);
    m_fctError = 0;
    m_fctErrorMessage.clear();
    m_fctLastResponse.clear();
    m_state = smtpInternalReady;
    NextFct();
}

// Runs the next step still in the set (they are kept in the fixed order
// Connect, Helo, Vrfy, MailFrom, RcptTo, Data, Quit); a step that ends at
// once comes back here itself.
void TCustomSmtpClient::NextFct() {
    while (!m_fctSet.isEmpty()) {
        const TSmtpFct step = m_fctSet.takeFirst();
        try {
            switch (step) {
            case smtpFctConnect:
                return Connect();
            case smtpFctHelo:
                return Helo();
            case smtpFctVrfy:
                return Vrfy();
            case smtpFctMailFrom:
                return MailFrom();
            case smtpFctRcptTo:
                return RcptTo();
            case smtpFctData:
                return Data();
            case smtpFctQuit:
                return Quit();
            case smtpFctRset:
                return Rset();
            case smtpFctNone:
                break;
            }
        } catch (const SmtpException &e) {
            // A step that cannot run fails like one the server refused.
            m_state = smtpInternalReady;
            m_lastResponse = m_errorMessage = QStringLiteral("500 ") + e.Message();
            m_statusCode = 500;
            if (!m_fctError) {
                m_fctError = 500;
                m_fctErrorMessage = m_errorMessage;
                m_fctLastResponse = m_lastResponse;
            }
            m_fctSet.removeIf([](TSmtpFct f) { return f != smtpFctQuit; });
        }
    }
    if (m_fctError) {
        m_errorMessage = m_fctErrorMessage;
        m_lastResponse = m_fctLastResponse;
    }
    Finish(m_fctRequest, m_fctError);
}

void TCustomSmtpClient::StepDone(int error) {
    m_timer->stop();
    m_next = nullptr;
    if (!m_highLevel)
        return Finish(m_request, error);
    if (error && !m_fctError) {
        m_fctError = error;
        m_fctErrorMessage = m_errorMessage;
        m_fctLastResponse = m_lastResponse;
    }
    if (error)
        m_fctSet.removeIf([](TSmtpFct f) { return f != smtpFctQuit; });
    m_state = smtpInternalReady;
    NextFct();
}

void TCustomSmtpClient::Finish(TSmtpRequest request, int error) {
    m_timer->stop();
    m_requestActive = false;
    m_highLevel = false;
    m_sendingData = false;
    m_state = smtpReady;
    QMetaObject::invokeMethod(
        this,
        [this, request, error] {
            if (OnRequestDone)
                Guarded("request done", [&] { OnRequestDone(this, request, error); });
        },
        Qt::QueuedConnection);
}

void TCustomSmtpClient::Fail(int code, const QString &line) {
    m_lastResponse = m_errorMessage = line;
    m_statusCode = code;
    StepDone(code);
}

void TCustomSmtpClient::ArmTimer() {
    m_timer->start(std::max(WaitTimeoutMs, 1));
}

void TCustomSmtpClient::TimedOut() {
    if (!m_requestActive)
        return;
    qCWarning(lcNotify) << "SMTP server" << Host << "did not answer within" << WaitTimeoutMs << "ms";
    // Ends as an Abort does, but says why: nobody aborted anything.
    AbortWith(QStringLiteral("426 No answer from the server within %1 ms").arg(std::max(WaitTimeoutMs, 1)));
}

// ---------------------------------------------------------------- socket events

void TCustomSmtpClient::DnsLookupDone(int error) {
    if (m_state != smtpDnsLookup)
        return;
    if (error)
        return ConnectFailed(error, WSocketErrorDesc(error));
    m_state = smtpConnecting;
    m_socket->SetAddr(m_socket->DnsResult());
    m_socket->SetPort(Port.trimmed());
    m_socket->SetProto(QStringLiteral("tcp"));
    m_socket->Connect();
    // A refusal (a port that is no port) or a failing call left the socket
    // closed, told through OnError; an attempt under way ends in
    // SessionConnected.
    if (m_state == smtpConnecting && m_socket->State() == wsClosed) {
        const int code = m_socket->LastError() ? m_socket->LastError() : WSAEINVAL;
        const QString text = m_socket->LastError() ? WSocketErrorDesc(code) : m_socket->LastErrorMessage();
        ConnectFailed(code, text);
    }
}

void TCustomSmtpClient::SessionConnected(int error) {
    if (OnSessionConnected)
        OnSessionConnected(this, error);
    if (m_state != smtpConnecting)
        return;
    if (error)
        return ConnectFailed(error, WSocketErrorDesc(error));
    // The bound set at Connect covers the greeting too.
    m_state = smtpWaitingBanner;
}

void TCustomSmtpClient::ConnectFailed(int code, const QString &description) {
    m_lastResponse = m_errorMessage = QStringLiteral("500 ") + description +
                                      QStringLiteral(" (Winsock error #") + QString::number(code) +
                                      QLatin1Char(')');
    m_statusCode = 500;
    StepDone(500);
}

void TCustomSmtpClient::SessionClosed(int error) {
    if (OnSessionClosed)
        OnSessionClosed(this, error);
    if (m_closingOnPurpose || m_state == smtpAbort || !m_requestActive)
        return;
    if (m_state != smtpWaitingBanner && m_state != smtpWaitingResponse)
        return;
    // The server went away in the middle of a request: a reply that came
    // unasked before (421 closing) says why, else the close itself is the
    // error.
    const int code = m_unsolicitedCode >= 400 ? m_unsolicitedCode : 500;
    if (code == 500) {
        m_lastResponse = m_errorMessage = QStringLiteral("500 Connection closed by the server");
    }
    m_statusCode = code;
    m_sendingData = false;
    m_dataPending.clear();
    StepDone(code);
}

void TCustomSmtpClient::DataAvailable() {
    char buffer[ReceiveBufferSize];
    const qsizetype room = ReceiveBufferSize - m_received.size();
    const int n = m_socket->Receive(buffer, int(room));
    if (n <= 0)
        return;
    m_received.append(buffer, n);
    qsizetype end;
    while ((end = m_received.indexOf('\n')) >= 0) {
        QByteArray line = m_received.left(end);
        m_received.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        ProcessLine(line);
        if (m_socket->State() != wsConnected)
            return;
        if (m_replyLines > MaxReplyLines)
            return CutOff(QStringLiteral("500 Reply longer than %1 lines").arg(MaxReplyLines),
                          "a reply without end");
    }
    if (m_received.size() < ReceiveBufferSize)
        return;
    // A full buffer without a line end: no reply line is that long.
    CutOff(QStringLiteral("500 Reply line longer than %1 bytes").arg(ReceiveBufferSize),
           "a reply line without end");
}

// The server sent more than any reply holds: the connection is closed, and a
// request waiting for the reply ends with the reason.
void TCustomSmtpClient::CutOff(const QString &response, const char *what) {
    m_received.clear();
    m_replyLines = 0;
    m_lastResponse = m_errorMessage = response;
    m_statusCode = 500;
    qCWarning(lcNotify) << "SMTP server" << Host << "sent" << what;
    CloseOnPurpose();
    if (m_requestActive && (m_state == smtpWaitingBanner || m_state == smtpWaitingResponse)) {
        m_sendingData = false;
        m_dataPending.clear();
        StepDone(500);
    }
}

void TCustomSmtpClient::ProcessLine(const QByteArray &line) {
    m_lastResponse = QString::fromLatin1(line);
    if (OnResponse)
        OnResponse(this, m_lastResponse);
    if (OnDisplay)
        OnDisplay(this, QStringLiteral("< ") + m_lastResponse);
    const TReplyCode reply = ParseReplyCode(line);
    if (reply.Continued) {
        ++m_replyLines;
        return;
    }
    m_replyLines = 0;
    m_statusCode = reply.Code;
    if (m_state == smtpWaitingBanner) {
        if (reply.Code == 220) {
            m_state = smtpConnected;
            return StepDone(0);
        }
        m_errorMessage = m_lastResponse;
        const int code = reply.Code ? reply.Code : 500;
        m_statusCode = code;
        CloseOnPurpose();
        return StepDone(code);
    }
    if (m_state == smtpWaitingResponse && m_next && !m_sendingData) {
        int error = 0;
        if (!m_okResponses.isEmpty())
            error = m_okResponses.contains(reply.Code) ? 0 : (reply.Code ? reply.Code : 500);
        else if (reply.Code >= 500 || reply.Code == 0)
            error = reply.Code ? reply.Code : 500;
        if (error)
            m_errorMessage = m_lastResponse;
        m_requestError = error;
        m_timer->stop();
        const TNext next = m_next;
        m_next = nullptr;
        return (this->*next)();
    }
    // A reply nobody asked for (a 421 before the server closes): kept for
    // the close, never thrown from here.
    m_unsolicitedCode = reply.Code;
    m_errorMessage = m_lastResponse;
    qCWarning(lcNotify) << "SMTP server" << Host << "sent an unexpected reply:" << m_lastResponse;
}

void TCustomSmtpClient::CloseOnPurpose() {
    m_closingOnPurpose = true;
    m_socket->Close();
    m_closingOnPurpose = false;
}

// ---------------------------------------------------------------- replies

void TCustomSmtpClient::SimpleNext() {
    StepDone(m_requestError);
}

void TCustomSmtpClient::RcptToNext() {
    if (m_requestError)
        return StepDone(m_requestError);
    if (++m_rcptIndex >= RcptName.size())
        return StepDone(0);
    m_next = &TCustomSmtpClient::RcptToNext;
    m_state = smtpWaitingResponse;
    ArmTimer();
    SendCommand("RCPT TO:" + AngleAddress(RcptName.at(m_rcptIndex)));
}

void TCustomSmtpClient::DataNext() {
    if (m_requestError)
        return StepDone(m_requestError);
    PrepareData();
    QList<QByteArray> header;
    const auto add = [&header](const char *name, const QString &value) {
        header << QByteArray(name) + ": " + HeaderValueOneLine(value).toUtf8();
    };
    if (!HdrReplyTo.isEmpty())
        add("Reply-To", HdrReplyTo);
    if (!HdrReturnPath.isEmpty())
        add("Return-Path", HdrReturnPath);
    add("From", HdrFrom);
    add("To", HdrTo);
    add("Subject", HdrSubject);
    add("Sender", HdrSender.isEmpty() ? HdrFrom : HdrSender);
    header << QByteArrayLiteral("Mime-Version: 1.0");
    header << "Content-Type: " + ContentTypeValue();
    add("Date", Rfc822DateTime());
    PrepareHeader(header);
    if (OnProcessHeader)
        OnProcessHeader(this, header);
    m_dataPending.clear();
    for (const QByteArray &raw : std::as_const(header)) {
        // A handler may have changed the lines: none may hold a line break.
        QByteArray line = HeaderValueOneLine(QString::fromUtf8(raw)).toUtf8();
        for (QByteArray &folded : FoldHeaderLine(line)) {
            if (OnHeaderLine)
                OnHeaderLine(this, folded, int(folded.size()));
            if (folded.startsWith('.'))
                folded.prepend('.');
            m_dataPending << folded;
        }
    }
    m_dataPending << QByteArray();
    m_dataLineNum = 0;
    m_dataSourceDone = false;
    m_sendingData = true;
    m_state = smtpWaitingResponse;
    SendNextDataLine();
}

void TCustomSmtpClient::TriggerGetData(int lineNum, QByteArray &line, int maxLen, bool &more) {
    if (OnGetData)
        OnGetData(this, lineNum, line, maxLen, more);
}

// One line per socket write, the next once the previous has left the send
// buffer (DataSent); then the lone "." that ends the data.
void TCustomSmtpClient::SendNextDataLine() {
    if (!m_sendingData)
        return;
    while (m_dataPending.isEmpty() && !m_dataSourceDone) {
        QByteArray line;
        bool more = false;
        TriggerGetData(m_dataLineNum++, line, MaxDataLineLength, more);
        if (!more) {
            m_dataSourceDone = true;
            break;
        }
        for (const QByteArray &piece : SplitMessageLines(line))
            m_dataPending << WireDataLines(piece);
    }
    ArmTimer();
    if (m_dataPending.isEmpty()) {
        m_sendingData = false;
        m_okResponses = {250};
        m_next = &TCustomSmtpClient::DataDone;
        SendCommand(".");
        return;
    }
    m_socket->SendStr(m_dataPending.takeFirst() + "\r\n");
}

void TCustomSmtpClient::DataSent() {
    if (m_sendingData)
        SendNextDataLine();
}

void TCustomSmtpClient::DataDone() {
    StepDone(m_requestError);
}

void TCustomSmtpClient::QuitNext() {
    // The server closes after its goodbye; so do we, whatever it said.
    CloseOnPurpose();
    StepDone(m_requestError);
}
