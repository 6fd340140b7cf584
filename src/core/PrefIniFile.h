#pragma once

#include "core/PrefBackEnd.h"

#include <QStringList>

// The ini back end: "[section]" lines and "name=value" lines, section and value
// names compared without regard to case, values kept as plain text. The file is
// read once when the object is made and written back whole, line for line (other
// lines and comments kept), by Commit.
class TPrefIniFile final : public TPrefBackEnd {
public:
    explicit TPrefIniFile(const QString &path);
    ~TPrefIniFile() override;
    Q_DISABLE_COPY_MOVE(TPrefIniFile)

    QString FileName() const { return m_path; }

    QString ReadString(const QString &section, const QString &name, const QString &def) const override;
    void WriteString(const QString &section, const QString &name, const QString &value) override;
    int ReadInteger(const QString &section, const QString &name, int def) const override;
    void WriteInteger(const QString &section, const QString &name, int value) override;
    bool Commit() override;

private:
    // Index of the "[section]" line, -1 when absent.
    qsizetype FindSection(const QString &section) const;
    // End (exclusive) of the section whose header is at line `header`.
    qsizetype SectionEnd(qsizetype header) const;
    // Index of the "name=" line inside the section, -1 when absent.
    qsizetype FindValue(qsizetype header, const QString &name) const;

    QString m_path;
    QStringList m_lines;
    bool m_dirty = false;
};
