#pragma once

#include <QByteArray>
#include <QString>

// One back end of the preferences store: typed values by name, grouped in
// sections. Booleans travel as the texts "1" and "0" and are read back as
// integers, every value other than 0 being true.
class TPrefBackEnd {
public:
    TPrefBackEnd() = default;
    virtual ~TPrefBackEnd();
    Q_DISABLE_COPY_MOVE(TPrefBackEnd)

    virtual QString ReadString(const QString &section, const QString &name, const QString &def) const = 0;
    virtual void WriteString(const QString &section, const QString &name, const QString &value) = 0;
    virtual int ReadInteger(const QString &section, const QString &name, int def) const = 0;
    virtual void WriteInteger(const QString &section, const QString &name, int value) = 0;
    bool ReadBool(const QString &section, const QString &name, bool def) const;
    void WriteBool(const QString &section, const QString &name, bool value);

    // Writes the changes made since the last commit to the file. False when that
    // failed; the file then keeps its previous content.
    virtual bool Commit() = 0;
};

namespace qvx {

// Files larger than this are not settings of ours: they read as missing.
inline constexpr qint64 MaxPrefFileBytes = 16 * 1024 * 1024;

// Replaces the file at path by data through a temporary file beside it and a
// rename, creating the directory if needed: a failed or interrupted write
// leaves the previous file as it was.
bool WriteFileAtomically(const QString &path, const QByteArray &data);

// Reads a whole file; false when it is missing, unreadable or larger than
// MaxPrefFileBytes.
bool ReadPrefFile(const QString &path, QByteArray &data);

// Decimal text to a 32-bit integer, surrounding blanks allowed; false for
// anything else.
bool PrefTextToInt(const QString &text, int &value);

} // namespace qvx
