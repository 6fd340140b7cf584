#include "icmp/IcmpLibrary.h"

#include "core/LogCategories.h"
#include "core/ProductInfo.h"
#include "icmp/ICMPException.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString LoaderError() {
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

QString TIcmpLibrary::FileName() {
    return QStringLiteral("libQVX_Icmp.so");
}

QString TIcmpLibrary::ProgramPath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString TIcmpLibrary::ProgramDirectory() {
    // Never a relative or empty one, which would mean the current directory.
    const QString program = ProgramPath();
    return program.startsWith(QLatin1Char('/')) ? QFileInfo(program).absolutePath() : QString();
}

QStringList TIcmpLibrary::ProgramLibraryDirectories() {
    const QString program = ProgramDirectory();
    if (program.isEmpty())
        return {};
    return {program, QDir::cleanPath(program + QLatin1Char('/') +
                                     QLatin1String(qvx::product::kLibraryDirFromProgram))};
}

TIcmpLibrary::TIcmpLibrary() {
    QString refusal;
    for (const QString &directory : ProgramLibraryDirectories()) {
        m_module = OpenFrom(directory, refusal.isEmpty() ? &refusal : nullptr);
        if (m_module)
            break;
    }
    if (!m_module) {
        m_module = dlopen(FileName().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (m_module)
            m_loadedFrom = FileName();
        else
            qCWarning(lcIcmp) << "cannot load" << FileName() << "by name:" << LoaderError();
    }
    if (!m_module)
        throw TICMPException(QStringLiteral("Unable to register ") + FileName(), refusal);
    CreateFile = reinterpret_cast<QvxIcmpCreateFileFn>(dlsym(m_module, "IcmpCreateFile"));
    CloseHandle = reinterpret_cast<QvxIcmpCloseHandleFn>(dlsym(m_module, "IcmpCloseHandle"));
    SendEcho = reinterpret_cast<QvxIcmpSendEchoFn>(dlsym(m_module, "IcmpSendEcho"));
    CreateFile6 = reinterpret_cast<QvxIcmpCreateFileFn>(dlsym(m_module, "QvxIcmp6CreateFile"));
    SendEcho6 = reinterpret_cast<QvxIcmp6SendEchoFn>(dlsym(m_module, "QvxIcmp6SendEcho"));
    SendEchoAll6 = reinterpret_cast<QvxIcmp6SendEchoAllFn>(dlsym(m_module, "QvxIcmp6SendEchoAll"));
    if (!CreateFile || !CloseHandle || !SendEcho || !CreateFile6 || !SendEcho6 || !SendEchoAll6) {
        qCWarning(lcIcmp) << "entry points missing in" << m_loadedFrom;
        dlclose(m_module);
        m_module = nullptr;
        throw TICMPException(QStringLiteral("Error loading dll functions"));
    }
}

TIcmpLibrary::~TIcmpLibrary() {
    if (m_module)
        dlclose(m_module);
}

void *TIcmpLibrary::OpenFrom(const QString &directory, QString *refusal) {
    const QString path = directory + QLatin1Char('/') + FileName();
    const QByteArray native = path.toLocal8Bit();
    if (getauxval(AT_SECURE) == 0) {
        if (!QFileInfo::exists(path))
            return nullptr;
        void *module = dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL);
        if (module)
            m_loadedFrom = path;
        else
            qCWarning(lcIcmp) << "cannot load" << path << ":" << LoaderError();
        return module;
    }
    // Secure mode: check the very file that is then loaded, through its descriptor.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    void *module = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0 &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        const QByteArray byDescriptor = "/proc/self/fd/" + QByteArray::number(fd);
        module = dlopen(byDescriptor.constData(), RTLD_NOW | RTLD_LOCAL);
        if (module)
            m_loadedFrom = path;
        else
            qCWarning(lcIcmp) << "cannot load" << path << ":" << LoaderError();
    } else if (refusal) {
        *refusal =
            path + QStringLiteral(" must be owned by root and writable by nobody else while the program "
                                  "runs with added capabilities");
        qCWarning(lcIcmp) << "refused" << path << "in secure mode: not root's or writable by others";
    }
    ::close(fd);
    return module;
}
