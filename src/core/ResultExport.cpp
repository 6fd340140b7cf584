#include "core/ResultExport.h"

#include "core/LogCategories.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace qvx {

namespace {

constexpr qsizetype kGap = 2; // blanks after the longest text of a column

// The text padded on the right with `pad` up to `width` characters.
QString PadRight(const QString &text, qsizetype width, QChar pad = QLatin1Char(' ')) {
    const qsizetype missing = width - CharacterCount(text);
    return missing > 0 ? text + QString(missing, pad) : text;
}

// One line of the file per row: line breaks inside a cell become blanks (one
// character for one, so the widths stay right).
QString OneLine(QString text) {
    for (QChar &c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

qsizetype CharacterCount(const QString &text) {
    // A surrogate pair is one character.
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    return count;
}

QStringList FormatListLines(const QStringList &captions, const QList<QStringList> &rows) {
    // A list has at least one column, even without a caption.
    const qsizetype columns = std::max<qsizetype>(captions.size(), 1);
    const auto cell = [](const QStringList &texts, qsizetype column) {
        return column < texts.size() ? OneLine(texts[column]) : QString();
    };

    QList<qsizetype> width(columns, 0);
    for (qsizetype c = 0; c < columns; ++c)
        width[c] = CharacterCount(cell(captions, c));
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < columns; ++c)
            width[c] = std::max(width[c], CharacterCount(cell(row, c)));
    for (qsizetype &w : width)
        w += kGap;

    QStringList lines;
    lines.reserve(rows.size() + 2);
    QString header;
    QString rule;
    for (qsizetype c = 0; c < columns; ++c) {
        header += PadRight(cell(captions, c), width[c]);
        rule += QString(width[c] - kGap, QLatin1Char('-')) + QString(kGap, QLatin1Char(' '));
    }
    lines << header << rule;
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype c = 0; c + 1 < columns; ++c)
            line += PadRight(cell(row, c), width[c]);
        line += cell(row, columns - 1);
        lines << line;
    }
    return lines;
}

QStringList MemoLines(const QString &text) {
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // The break after the last line opens no new one.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    // A break written as CR LF is one break.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QByteArray ExportFileBytes(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QString JsonKey(const QString &caption) {
    QString key;
    bool gap = false;
    for (const QChar c : caption.toLower()) {
        if (c.isLetterOrNumber()) {
            if (gap && !key.isEmpty())
                key += QLatin1Char('_');
            key += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return key;
}

QByteArray ListJsonLines(const QStringList &captions, const QList<QStringList> &rows) {
    const qsizetype columns = std::max<qsizetype>(captions.size(), 1);
    QStringList keys;
    for (qsizetype c = 0; c < columns; ++c) {
        const QString base = JsonKey(captions.value(c));
        QString key = base.isEmpty() ? QStringLiteral("column%1").arg(c + 1) : base;
        for (int n = 2; keys.contains(key) || key == QLatin1String("type"); ++n)
            key = (base.isEmpty() ? QStringLiteral("column%1").arg(c + 1) : base) + QLatin1Char('_') +
                  QString::number(n);
        keys << key;
    }
    QByteArray bytes;
    for (const QStringList &row : rows) {
        QJsonObject object{{QStringLiteral("type"), QStringLiteral("row")}};
        for (qsizetype c = 0; c < columns; ++c)
            object.insert(keys[c], row.value(c));
        bytes += QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    }
    return bytes;
}

bool WriteExportFile(const QString &fileName, const QStringList &lines, QString *error) {
    return WriteExportFile(fileName, ExportFileBytes(lines), error);
}

bool WriteExportFile(const QString &fileName, const QByteArray &bytes, QString *error) {
    QSaveFile file(fileName);
    QString reason;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        reason = file.errorString();
        file.cancelWriting();
    } else if (!file.commit()) {
        reason = file.errorString();
    } else {
        return true;
    }
    qCWarning(lcApp) << "Export to" << fileName << "failed:" << reason;
    if (error)
        *error = reason;
    return false;
}

} // namespace qvx
