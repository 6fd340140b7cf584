#include "core/PrefIniFile.h"

namespace {

// The name of a "[name]" line, or a null text for any other line.
QString SectionOf(const QString &line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return QString();
    const QString name = t.mid(1, close - 1).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

bool IsComment(const QString &line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// A value spans one line: line breaks inside it become blanks.
QString OneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

TPrefIniFile::TPrefIniFile(const QString &path) : m_path(path) {
    QByteArray data;
    if (!qvx::ReadPrefFile(path, data))
        return;
    QString text = QString::fromUtf8(data);
    text.remove(QLatin1Char('\r'));
    m_lines = text.split(QLatin1Char('\n'));
    // The final line break leaves an empty last element that is no line.
    if (!m_lines.isEmpty() && m_lines.constLast().isEmpty())
        m_lines.removeLast();
}

TPrefIniFile::~TPrefIniFile() {
    Commit();
}

qsizetype TPrefIniFile::FindSection(const QString &section) const {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = SectionOf(m_lines.at(i));
        if (!name.isNull() && QString::compare(name, section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype TPrefIniFile::SectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < m_lines.size() && SectionOf(m_lines.at(i)).isNull())
        ++i;
    return i;
}

qsizetype TPrefIniFile::FindValue(qsizetype header, const QString &name) const {
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QString &line = m_lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || IsComment(line))
            continue;
        if (QString::compare(line.left(eq).trimmed(), name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TPrefIniFile::ReadString(const QString &section, const QString &name, const QString &def) const {
    const qsizetype header = FindSection(section);
    if (header < 0)
        return def;
    const qsizetype at = FindValue(header, name);
    if (at < 0)
        return def;
    const QString &line = m_lines.at(at);
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void TPrefIniFile::WriteString(const QString &section, const QString &name, const QString &value) {
    const QString line = OneLine(name.trimmed()) + QLatin1Char('=') + OneLine(value);
    m_dirty = true;
    const qsizetype header = FindSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + OneLine(section.trimmed()) + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    const qsizetype at = FindValue(header, name);
    if (at >= 0) {
        m_lines[at] = line;
        return;
    }
    // New values go after the section's last non-blank line, before the blank
    // lines that separate it from the next section.
    qsizetype insert = SectionEnd(header);
    while (insert > header + 1 && m_lines.at(insert - 1).trimmed().isEmpty())
        --insert;
    m_lines.insert(insert, line);
}

int TPrefIniFile::ReadInteger(const QString &section, const QString &name, int def) const {
    int value = def;
    qvx::PrefTextToInt(ReadString(section, name, QString()), value);
    return value;
}

void TPrefIniFile::WriteInteger(const QString &section, const QString &name, int value) {
    WriteString(section, name, QString::number(value));
}

bool TPrefIniFile::Commit() {
    if (!m_dirty)
        return true;
    QByteArray data;
    for (const QString &line : std::as_const(m_lines))
        data += line.toUtf8() + '\n';
    if (!qvx::WriteFileAtomically(m_path, data))
        return false;
    m_dirty = false;
    return true;
}
