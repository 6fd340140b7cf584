#include "cli/CliOutput.h"

#include <QJsonDocument>

#include <cstdio>
#include <unistd.h>

namespace cli {

void PrintBytes(const QByteArray &bytes) {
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
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void PrintProgress(const QString &text) {
    // Carriage return and erase-line: the next progress line takes its place.
    const QByteArray bytes = "\r\x1b[K" + text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString Printable(const QString &bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const QChar c : bytes) {
        const ushort code = c.unicode();
        if (code >= 0x20 && code < 0x7f && code != '\\')
            text += c;
        else if (code == '\\')
            text += QStringLiteral("\\\\");
        else
            text +=
                QStringLiteral("\\x") + QString::number(code & 0xff, 16).rightJustified(2, QLatin1Char('0'));
    }
    return text;
}

} // namespace cli
