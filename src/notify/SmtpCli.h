#pragma once

#include "notify/CustomSmtpClient.h"

// The SMTP client with its message: the text as lines (MailMessage) and files
// to attach (EmailFiles), sent as a MIME multipart message (RFC 2046) when
// there are any, each file in base64.
class TSmtpCli final : public TCustomSmtpClient {
public:
    explicit TSmtpCli(QObject *parent = nullptr);
    ~TSmtpCli() override;
    Q_DISABLE_COPY_MOVE(TSmtpCli)

    // The message text; an entry may hold line breaks of any kind.
    QStringList MailMessage;

    QStringList EmailFiles() const { return m_emailFiles; }
    // Throws SmtpException "File not found '<name>'" for a file that does not
    // exist.
    void SetEmailFiles(const QStringList &files);

    // The content type of attachment `fileNumber` (from 0);
    // "application/octet-stream" unless the handler says otherwise.
    std::function<void(TSmtpCli *Sender, int FileNumber, const QString &FileName, QString &ContentType)>
        OnAttachContentType;
    // Lines to add to the part header of attachment `fileNumber`.
    std::function<void(TSmtpCli *Sender, int FileNumber, const QString &FileName, QStringList &Header)>
        OnAttachHeader;

protected:
    void TriggerGetData(int lineNum, QByteArray &line, int maxLen, bool &more) override;
    void PrepareData() override;
    void PrepareHeader(QList<QByteArray> &lines) override;

private:
    QStringList m_emailFiles;
    // The body of the message being sent, line by line.
    QList<QByteArray> m_body;
    QByteArray m_boundary;
};
