#include "netstat/Usenetstatdll.h"

#include "core/LogCategories.h"
#include "core/ProductInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <type_traits>

namespace Usenetstatdll {

namespace {

bool Loaded = false;

// Calls f(name, entry) for every export, in binding order.
template <typename F> void ForEachEntry(F &&f) {
    f("INITDATA", INITDATA);
    f("FREEDATA", FREEDATA);
    f("LockDATA", LockDATA);
    f("UnLockDATA", UnLockDATA);
    f("UpdateIPConnectionList", UpdateIPConnectionList);
    f("NBofConnection", NBofConnection);
    f("GetConnectionNB", GetConnectionNB);
    f("UpdateStatsList", UpdateStatsList);
    f("NBofUDPStats", NBofUDPStats);
    f("GetUDPStatsNB", GetUDPStatsNB);
    f("NBofTCPStats", NBofTCPStats);
    f("GetTCPStatsNB", GetTCPStatsNB);
    f("NBofIPStats", NBofIPStats);
    f("GetIPStatsNB", GetIPStatsNB);
    f("NBofICMPStats", NBofICMPStats);
    f("GetICMPStatsNB", GetICMPStatsNB);
    f("GetNetStatError", GetNetStatError);
    f("UpdateIPv6ConnectionList", UpdateIPv6ConnectionList);
    f("NBofIPv6Connection", NBofIPv6Connection);
    f("GetIPv6ConnectionNB", GetIPv6ConnectionNB);
}

QString ProgramDirectory() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void *Open(const QByteArray &file) {
    void *library = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        qCDebug(lcNetStat) << "cannot load" << file << ":" << dlerror();
    return library;
}

} // namespace

bool LoadAllNetStatFunctions() {
    return LoadAllNetStatFunctionsFrom(ProgramDirectory());
}

bool LoadAllNetStatFunctionsFrom(const QString &directory) {
    const QByteArray fileName(netstat::kLibraryFileName);
    // Beside the program (a build tree), then in the installed run-time
    // libraries' folder relative to it.
    const QDir folder(directory);
    void *library = Open(QFile::encodeName(folder.filePath(QString::fromLatin1(fileName))));
    if (!library)
        library = Open(QFile::encodeName(
            QDir::cleanPath(folder.filePath(QLatin1String(qvx::product::kLibraryDirFromProgram) +
                                            QLatin1Char('/') + QLatin1String(fileName)))));
    if (!library)
        library = Open(fileName); // the dynamic loader's usual search
    if (!library) {
        qCWarning(lcNetStat) << "statistics library" << fileName << "not found: Net Stats has no data";
        return true;
    }
    Loaded = true;
    ForEachEntry([library](const char *name, auto &entry) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
    });
    return true;
}

bool NetStatLibraryLoaded() {
    return Loaded;
}

QStringList MissingNetStatExports() {
    QStringList missing;
    ForEachEntry([&missing](const char *name, const auto &entry) {
        if (!entry)
            missing << QString::fromLatin1(name);
    });
    return missing;
}

QString NetStatLibraryProblem() {
    const QString library =
        QStringLiteral("Error : the statistics library ") + QLatin1String(netstat::kLibraryFileName);
    if (!NetStatLibraryLoaded())
        return library + QStringLiteral(" could not be loaded");
    if (const QStringList missing = MissingNetStatExports(); !missing.isEmpty())
        return library + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", "));
    return {};
}

QString NetStatErrorText() {
    char message[256] = {};
    if (GetNetStatError(message, int32_t(sizeof message)) == netstat::kNoError)
        return {};
    return QString::fromLatin1(message);
}

} // namespace Usenetstatdll
