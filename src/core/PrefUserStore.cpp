#include "core/PrefUserStore.h"

#include <QDir>

namespace {

QString Fold(const QString &text) {
    return text.toCaseFolded();
}

bool IsControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString HexByte(ushort c) {
    return QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
}

QString Quote(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case 0:
            out += QLatin1String("\\0");
            break;
        default:
            if (IsControl(c))
                out += QLatin1String("\\x") + HexByte(c.unicode());
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString EscapePath(const QString &path) {
    QString out;
    for (const QChar c : path) {
        if (c == QLatin1Char('%') || IsControl(c))
            out += QLatin1Char('%') + HexByte(c.unicode());
        else
            out += c;
    }
    return out;
}

int HexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Two hex digits at `at`, -1 when there are none.
int HexPair(const QString &text, qsizetype at) {
    if (at + 1 >= text.size())
        return -1;
    const int hi = HexValue(text.at(at));
    const int lo = HexValue(text.at(at + 1));
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

bool UnescapePath(const QString &text, QString &path) {
    path.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%')) {
            path += text.at(i);
            continue;
        }
        const int v = HexPair(text, i + 1);
        if (v < 0)
            return false;
        path += QChar(ushort(v));
        i += 2;
    }
    return true;
}

// Reads a quoted text starting at `pos` (on its opening quote) and leaves `pos`
// after its closing quote.
bool ReadQuoted(const QString &line, qsizetype &pos, QString &out) {
    out.clear();
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return false;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        switch (line.at(pos).unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case '"':
            out += QLatin1Char('"');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case '0':
            out += QChar(ushort(0));
            break;
        case 'x': {
            const int v = HexPair(line, pos + 1);
            if (v < 0)
                return false;
            out += QChar(ushort(v));
            pos += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

void SkipBlanks(const QString &line, qsizetype &pos) {
    while (pos < line.size() && (line.at(pos) == QLatin1Char(' ') || line.at(pos) == QLatin1Char('\t')))
        ++pos;
}

bool Expect(const QString &line, qsizetype &pos, QLatin1String word) {
    if (!QStringView(line).mid(pos).startsWith(word))
        return false;
    pos += word.size();
    return true;
}

// "name"=string:"text" or "name"=number:-12
bool ParseValueLine(const QString &line, QString &name, TPrefStoreData::Value &value) {
    qsizetype pos = 0;
    if (!ReadQuoted(line, pos, name))
        return false;
    SkipBlanks(line, pos);
    if (!Expect(line, pos, QLatin1String("=")))
        return false;
    SkipBlanks(line, pos);
    if (Expect(line, pos, QLatin1String("string:"))) {
        value.kind = TPrefStoreData::Kind::String;
        if (!ReadQuoted(line, pos, value.text))
            return false;
    } else if (Expect(line, pos, QLatin1String("number:"))) {
        value.kind = TPrefStoreData::Kind::Number;
        const qsizetype start = pos;
        if (pos < line.size() && line.at(pos) == QLatin1Char('-'))
            ++pos;
        while (pos < line.size() && line.at(pos).isDigit() && line.at(pos).unicode() < 0x80)
            ++pos;
        bool ok = false;
        const qlonglong n = QStringView(line).mid(start, pos - start).toLongLong(&ok);
        // The full 32 bits are accepted, written unsigned or signed.
        if (!ok || n < -2147483648LL || n > 4294967295LL)
            return false;
        value.number = qint32(quint32(n));
    } else {
        return false;
    }
    SkipBlanks(line, pos);
    return pos == line.size();
}

} // namespace

TPrefStoreData TPrefStoreData::Parse(const QByteArray &data) {
    TPrefStoreData store;
    const QString text = QString::fromUtf8(data);
    QString key;
    bool inKey = false;
    for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A damaged key line drops the values below it rather than filing
            // them under the previous key.
            inKey = line.endsWith(QLatin1Char(']')) && UnescapePath(line.mid(1, line.size() - 2), key);
            if (inKey)
                store.CreateKey(key);
            continue;
        }
        QString name;
        Value value;
        if (inKey && ParseValueLine(line, name, value))
            store.Set(key, name, value);
    }
    return store;
}

QByteArray TPrefStoreData::Serialize() const {
    QString out = QStringLiteral("; Quorvix settings. Kinds: string, number (32-bit).\n");
    for (const Key &key : m_keys) {
        out += QLatin1Char('\n') + QLatin1Char('[') + EscapePath(key.path) + QLatin1String("]\n");
        for (const Entry &e : key.entries) {
            out += Quote(e.name) + QLatin1Char('=');
            if (e.value.kind == Kind::String)
                out += QLatin1String("string:") + Quote(e.value.text);
            else
                out += QLatin1String("number:") + QString::number(e.value.number);
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

bool TPrefStoreData::Load(const QString &path) {
    *this = TPrefStoreData();
    QByteArray data;
    if (!qvx::ReadPrefFile(path, data))
        return false;
    *this = Parse(data);
    return true;
}

bool TPrefStoreData::HasKey(const QString &key) const {
    return m_index.contains(Fold(key));
}

bool TPrefStoreData::CreateKey(const QString &key) {
    if (HasKey(key))
        return false;
    KeyFor(key);
    return true;
}

TPrefStoreData::Key &TPrefStoreData::KeyFor(const QString &key) {
    const QString folded = Fold(key);
    auto it = m_index.constFind(folded);
    if (it != m_index.constEnd())
        return m_keys[*it];
    m_index.insert(folded, m_keys.size());
    m_keys.append(Key{key, {}, {}});
    return m_keys.last();
}

const TPrefStoreData::Value *TPrefStoreData::Find(const QString &key, const QString &name) const {
    auto k = m_index.constFind(Fold(key));
    if (k == m_index.constEnd())
        return nullptr;
    const Key &entryKey = m_keys.at(*k);
    auto v = entryKey.index.constFind(Fold(name));
    return v == entryKey.index.constEnd() ? nullptr : &entryKey.entries.at(*v).value;
}

void TPrefStoreData::Set(const QString &key, const QString &name, const Value &value) {
    Key &k = KeyFor(key);
    const QString folded = Fold(name);
    auto v = k.index.constFind(folded);
    if (v != k.index.constEnd()) {
        k.entries[*v].value = value;
        return;
    }
    k.index.insert(folded, k.entries.size());
    k.entries.append(Entry{name, value});
}

void TPrefStoreData::SetString(const QString &key, const QString &name, const QString &text) {
    Set(key, name, Value{Kind::String, text, 0});
}

void TPrefStoreData::SetNumber(const QString &key, const QString &name, qint32 number) {
    Set(key, name, Value{Kind::Number, QString(), number});
}

TPrefUserStore::TPrefUserStore(const QString &root, const QString &filePath)
    : m_root(root), m_path(filePath) {
    m_data.Load(filePath);
    m_dirty = m_data.CreateKey(root);
}

TPrefUserStore::~TPrefUserStore() {
    Commit();
}

QString TPrefUserStore::SubKey(const QString &section) const {
    return section.isEmpty() ? m_root : m_root + QLatin1Char('\\') + section;
}

QString TPrefUserStore::ReadString(const QString &section, const QString &name, const QString &def) const {
    const TPrefStoreData::Value *v = m_data.Find(SubKey(section), name);
    if (!v)
        return def;
    return v->kind == TPrefStoreData::Kind::String ? v->text : QString::number(v->number);
}

void TPrefUserStore::WriteString(const QString &section, const QString &name, const QString &value) {
    m_data.SetString(SubKey(section), name, value);
    m_dirty = true;
}

int TPrefUserStore::ReadInteger(const QString &section, const QString &name, int def) const {
    const TPrefStoreData::Value *v = m_data.Find(SubKey(section), name);
    if (!v)
        return def;
    if (v->kind == TPrefStoreData::Kind::Number)
        return v->number;
    int value = def;
    qvx::PrefTextToInt(v->text, value);
    return value;
}

void TPrefUserStore::WriteInteger(const QString &section, const QString &name, int value) {
    const TPrefStoreData::Value *v = m_data.Find(SubKey(section), name);
    if (v && v->kind == TPrefStoreData::Kind::String)
        m_data.SetString(SubKey(section), name, QString::number(value));
    else
        m_data.SetNumber(SubKey(section), name, value);
    m_dirty = true;
}

bool TPrefUserStore::Commit() {
    if (!m_dirty)
        return true;
    if (!qvx::WriteFileAtomically(m_path, m_data.Serialize()))
        return false;
    m_dirty = false;
    return true;
}

namespace qvx {

QString UserConfigDir() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QLatin1String("/.config");
}

namespace {
// A key name becomes one file name: no directory separators, no "." or "..".
QString FileNamePart(QString name) {
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(ushort(0)), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name.prepend(QLatin1Char('_'));
    return name;
}
} // namespace

QString UserStoreFilePath(const QString &company, const QString &program) {
    QString path = UserConfigDir() + QLatin1Char('/');
    if (!company.isEmpty())
        path += FileNamePart(company) + QLatin1Char('/');
    return path + FileNamePart(program) + QLatin1String(".store");
}

} // namespace qvx
