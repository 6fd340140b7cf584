#include "notify/SmtpCli.h"

#include "core/LogCategories.h"
#include "notify/MailText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

TSmtpCli::TSmtpCli(QObject *parent) : TCustomSmtpClient(parent) {}

TSmtpCli::~TSmtpCli() = default;

void TSmtpCli::SetEmailFiles(const QStringList &files) {
    for (const QString &file : files)
        if (!QFileInfo(file).isFile())
            throw SmtpException(QStringLiteral("File not found '") + file + QLatin1Char('\''));
    m_emailFiles = files;
}

// The body is built once the server has accepted DATA: the text, then for a
// multipart message each file as a part of its own.
void TSmtpCli::PrepareData() {
    m_body.clear();
    m_boundary.clear();
    if (m_emailFiles.isEmpty()) {
        for (const QString &line : std::as_const(MailMessage))
            m_body << line.toUtf8();
        return;
    }
    m_boundary = "= Multipart Boundary " +
                 QDateTime::currentDateTime().toString(QStringLiteral("MMddyyhhmm")).toLatin1();
    QByteArray text;
    for (const QString &line : std::as_const(MailMessage))
        text += line.toUtf8();
    bool eightBit = false;
    for (const char c : std::as_const(text))
        eightBit = eightBit || quint8(c) >= 0x80;
    m_body << "This is a multipart MIME message." << QByteArray() << "--" + m_boundary
           << "Content-Type: " + ContentTypeValue()
           // A text beyond ASCII is labelled as what it is (RFC 2045 6.2).
           << (eightBit ? QByteArrayLiteral("Content-Transfer-Encoding: 8bit")
                        : QByteArrayLiteral("Content-Transfer-Encoding: 7bit"))
           << QByteArray();
    for (const QString &line : std::as_const(MailMessage))
        m_body << line.toUtf8();
    for (int i = 0; i < m_emailFiles.size(); ++i) {
        const QString path = m_emailFiles.at(i);
        const QByteArray name =
            HeaderValueOneLine(QFileInfo(path).fileName()).remove(QLatin1Char('"')).toUtf8();
        QString type = QStringLiteral("application/octet-stream");
        if (OnAttachContentType)
            OnAttachContentType(this, i, path, type);
        m_body << "--" + m_boundary << "Content-Type: " + HeaderValueOneLine(type).toUtf8() + ';'
               << "\tname=\"" + name + '"' << QByteArrayLiteral("Content-Transfer-Encoding: base64")
               << QByteArrayLiteral("Content-Disposition: attachment;") << "\tfilename=\"" + name + '"';
        QStringList extra;
        if (OnAttachHeader)
            OnAttachHeader(this, i, path, extra);
        for (const QString &line : std::as_const(extra))
            m_body << HeaderValueOneLine(line).toUtf8();
        m_body << QByteArray();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qCWarning(lcNotify) << "attachment" << path << "cannot be read:" << file.errorString();
        m_body << Base64Lines(file.readAll());
    }
    m_body << QByteArray() << "--" + m_boundary + "--";
}

void TSmtpCli::PrepareHeader(QList<QByteArray> &lines) {
    if (m_boundary.isEmpty())
        return;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith("Content-Type: "))
            continue;
        // The boundary holds blanks and "=": it goes in quotation marks.
        lines[i] = QByteArrayLiteral("Content-Type: multipart/mixed;");
        lines.insert(i + 1, "\tboundary=\"" + m_boundary + '"');
        return;
    }
}

void TSmtpCli::TriggerGetData(int lineNum, QByteArray &line, int maxLen, bool &more) {
    Q_UNUSED(maxLen);
    more = lineNum >= 0 && lineNum < m_body.size();
    if (more)
        line = m_body.at(lineNum);
}
