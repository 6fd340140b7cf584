#include "cli/CliOutput.h"

#include <QDateTime>
#include <QJsonDocument>

#include <cstdio>
#include <unistd.h>

namespace cli {
namespace {

QString g_command;
bool g_progressShown = false;

void ClearProgress() {
    if (!g_progressShown)
        return;
    g_progressShown = false;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
}

QString Escaped(ushort code) {
    return QStringLiteral("\\x") + QString::number(code & 0xff, 16).rightJustified(2, QLatin1Char('0'));
}

} // namespace

void SetCommandName(const QString &name) {
    g_command = name;
}

void PrintBytes(const QByteArray &bytes) {
    ClearProgress();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void PrintLine(const QString &line) {
    PrintBytes(line.toUtf8() + '\n');
}

void PrintJson(const QJsonObject &object) {
    PrintBytes(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void PrintError(const QString &text) {
    ClearProgress();
    const QString message = WithoutErrorWord(text);
    const QString name =
        g_command.isEmpty() ? QStringLiteral("quorvix") : QStringLiteral("quorvix ") + g_command;
    const QByteArray bytes = (name + QStringLiteral(": ") + message).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString WithoutErrorWord(const QString &text) {
    for (const QLatin1String word : {QLatin1String("Error : "), QLatin1String("Error: ")})
        if (text.startsWith(word))
            return text.mid(word.size());
    return text;
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void PrintProgress(const QString &text) {
    // Carriage return and erase-line: the next progress line takes its place.
    const QByteArray bytes = "\r\x1b[K" + text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    g_progressShown = !text.isEmpty();
}

QString Printable(const QString &bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const QChar c : bytes) {
        const ushort code = c.unicode();
        if (code == '\\')
            text += QStringLiteral("\\\\");
        else if (code >= 0x20 && code < 0x7f)
            text += c;
        else
            text += Escaped(code);
    }
    return text;
}

QString WithoutControls(const QString &text) {
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        const bool control = (code < 0x20 && code != '\t' && code != '\n') || (code >= 0x7f && code < 0xa0);
        if (control)
            safe += Escaped(code);
        else
            safe += c;
    }
    return safe;
}

QString MillisecondsText(qint64 microseconds) {
    const double ms = microseconds / 1000.0;
    const int decimals = ms >= 100 ? 0 : ms >= 10 ? 1 : ms >= 1 ? 2 : 3;
    return QString::number(ms, 'f', decimals);
}

double Milliseconds(qint64 microseconds) {
    return double(microseconds) / 1000.0;
}

QString TimeStamp() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace cli
