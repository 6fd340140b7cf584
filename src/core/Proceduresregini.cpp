#include "core/Proceduresregini.h"

#include <QCoreApplication>
#include <QFileInfo>

QString CurrentSection = QStringLiteral("Save");
bool TOINI = true;
bool TOREG = false;
bool ProrityToINI = true;
QString REGCompanyName;
TPrefIniFile *INIFile = nullptr;
TPrefUserStore *REGFile = nullptr;

namespace {

QString g_programFile;

QString ProgramFile() {
    if (!g_programFile.isEmpty())
        return g_programFile;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// The back end that reads answer from; null when none is active and open.
const TPrefBackEnd *Reader() {
    if (TOINI && TOREG)
        return ProrityToINI ? static_cast<const TPrefBackEnd *>(INIFile) : REGFile;
    if (TOINI)
        return INIFile;
    if (TOREG)
        return REGFile;
    return nullptr;
}

template <typename Write> void ToEachActive(Write write) {
    if (TOINI && INIFile)
        write(*INIFile);
    if (TOREG && REGFile)
        write(*REGFile);
}

} // namespace

QString PrefProgramName() {
    const QString name = QFileInfo(ProgramFile()).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString PrefRegistryKey() {
    QString key = QStringLiteral("Software\\");
    if (!REGCompanyName.isEmpty())
        key += REGCompanyName + QLatin1Char('\\');
    return key + PrefProgramName();
}

QString PrefIniFilePath() {
    const QString path = ProgramFile();
    const QFileInfo info(path);
    const qsizetype dot = info.fileName().lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path + QLatin1String(".ini");
    return path.left(path.size() - (info.fileName().size() - dot)) + QLatin1String(".ini");
}

QString PrefStoreFilePath() {
    return qvx::UserStoreFilePath(REGCompanyName, PrefProgramName());
}

void OpenPref() {
    ClosePref();
    if (TOINI)
        INIFile = new TPrefIniFile(PrefIniFilePath());
    if (TOREG)
        REGFile = new TPrefUserStore(PrefRegistryKey(), PrefStoreFilePath());
}

bool ClosePref() {
    bool ok = true;
    if (INIFile) {
        ok = INIFile->Commit() && ok;
        delete INIFile;
        INIFile = nullptr;
    }
    if (REGFile) {
        ok = REGFile->Commit() && ok;
        delete REGFile;
        REGFile = nullptr;
    }
    return ok;
}

void WritePref(const QString &section, const QString &key, const QString &value) {
    ToEachActive([&](TPrefBackEnd &b) { b.WriteString(section, key, value); });
}
void WritePref(const QString &section, const QString &key, const char *value) {
    WritePref(section, key, QString::fromUtf8(value));
}
void WritePref(const QString &section, const QString &key, int value) {
    ToEachActive([&](TPrefBackEnd &b) { b.WriteInteger(section, key, value); });
}
void WritePref(const QString &section, const QString &key, bool value) {
    ToEachActive([&](TPrefBackEnd &b) { b.WriteBool(section, key, value); });
}
void WritePref(const QString &key, const QString &value) {
    WritePref(CurrentSection, key, value);
}
void WritePref(const QString &key, const char *value) {
    WritePref(CurrentSection, key, value);
}
void WritePref(const QString &key, int value) {
    WritePref(CurrentSection, key, value);
}
void WritePref(const QString &key, bool value) {
    WritePref(CurrentSection, key, value);
}

QString GetReadPref(const QString &section, const QString &key, const QString &def) {
    const TPrefBackEnd *b = Reader();
    return b ? b->ReadString(section, key, def) : def;
}
QString GetReadPref(const QString &section, const QString &key, const char *def) {
    return GetReadPref(section, key, QString::fromUtf8(def));
}
int GetReadPref(const QString &section, const QString &key, int def) {
    const TPrefBackEnd *b = Reader();
    return b ? b->ReadInteger(section, key, def) : def;
}
bool GetReadPref(const QString &section, const QString &key, bool def) {
    const TPrefBackEnd *b = Reader();
    return b ? b->ReadBool(section, key, def) : def;
}
QString GetReadPref(const QString &key, const QString &def) {
    return GetReadPref(CurrentSection, key, def);
}
QString GetReadPref(const QString &key, const char *def) {
    return GetReadPref(CurrentSection, key, def);
}
int GetReadPref(const QString &key, int def) {
    return GetReadPref(CurrentSection, key, def);
}
bool GetReadPref(const QString &key, bool def) {
    return GetReadPref(CurrentSection, key, def);
}

namespace qvx {
void SetPrefProgramFile(const QString &path) {
    g_programFile = path;
}
} // namespace qvx
