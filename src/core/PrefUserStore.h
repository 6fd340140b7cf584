#pragma once

#include "core/PrefBackEnd.h"

#include <QHash>
#include <QList>

// The contents of one per-user store file: keys named by their full path
// ("Software\Corvalent\QVX\Ping"), each holding named values that keep their
// kind, a string or a 32-bit number. Key paths and value names are compared
// without regard to case; the order of first appearance is kept for the file.
//
// The file is UTF-8 text, one item a line:
//   ; comment
//   [Software\Corvalent\QVX\Ping]
//   "PingS"=string:"56"
//   "PingNB"=number:20
// Names and strings are quoted with the escapes \\ \" \n \r \t \0 and \xHH (other
// control characters); a key path escapes '%' and control characters as %HH.
// Lines that do not read as one of these are skipped, so a damaged file yields
// what is still readable and the defaults for the rest.
class TPrefStoreData final {
public:
    enum class Kind { String, Number };
    struct Value {
        Kind kind = Kind::String;
        QString text;
        qint32 number = 0;
    };

    TPrefStoreData() = default;

    static TPrefStoreData Parse(const QByteArray &data);
    QByteArray Serialize() const;
    // False when the file is missing, unreadable or too large: the data is then empty.
    bool Load(const QString &path);

    bool HasKey(const QString &key) const;
    // True when the key was created.
    bool CreateKey(const QString &key);
    // Null when the key or the value is missing.
    const Value *Find(const QString &key, const QString &name) const;
    void Set(const QString &key, const QString &name, const Value &value);
    void SetString(const QString &key, const QString &name, const QString &text);
    void SetNumber(const QString &key, const QString &name, qint32 number);

private:
    struct Entry {
        QString name;
        Value value;
    };
    struct Key {
        QString path;
        QList<Entry> entries;
        QHash<QString, qsizetype> index; // folded name -> entries position
    };
    Key &KeyFor(const QString &key);

    QList<Key> m_keys;
    QHash<QString, qsizetype> m_index; // folded path -> m_keys position
};

// The per-user back end: the key `root` and one subkey per section, held in one
// store file that is read when the object is made and replaced atomically by
// Commit when something changed.
class TPrefUserStore final : public TPrefBackEnd {
public:
    // Opens the store file and creates the key `root` in it if needed.
    TPrefUserStore(const QString &root, const QString &filePath);
    ~TPrefUserStore() override;
    Q_DISABLE_COPY_MOVE(TPrefUserStore)

    QString RootKey() const { return m_root; }
    QString FileName() const { return m_path; }

    QString ReadString(const QString &section, const QString &name, const QString &def) const override;
    void WriteString(const QString &section, const QString &name, const QString &value) override;
    int ReadInteger(const QString &section, const QString &name, int def) const override;
    // A 32-bit number, unless a string value of that name exists: then the
    // decimal text replaces it.
    void WriteInteger(const QString &section, const QString &name, int value) override;
    bool Commit() override;

private:
    QString SubKey(const QString &section) const;

    QString m_root;
    QString m_path;
    TPrefStoreData m_data;
    bool m_dirty = false;
};

namespace qvx {

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not an absolute path.
QString UserConfigDir();

// The store file that holds the per-user key "Software\<company>\<program>"
// (or "Software\<program>" without a company):
// <config dir>/<company>/<program>.store, or <config dir>/<program>.store.
QString UserStoreFilePath(const QString &company, const QString &program);

} // namespace qvx
