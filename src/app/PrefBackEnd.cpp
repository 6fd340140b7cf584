#include "app/PrefBackEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TPrefBackEnd::~TPrefBackEnd() = default;

bool TPrefBackEnd::ReadBool(const QString &section, const QString &name, bool def) const {
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void TPrefBackEnd::WriteBool(const QString &section, const QString &name, bool value) {
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace qvx {

namespace {

bool WriteWhole(int fd, const char *data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString &path, const QByteArray &data) {
    // Written by hand rather than through a save-file class: a short write (a
    // full disk, a file size limit) must fail the save, not leave a cut file.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        target = info.symLinkTarget();
    const QString dir = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file of settings is the user's own; an existing one keeps its mode.
    struct stat old {};
    ::fchmod(fd, ::stat(QFile::encodeName(target).constData(), &old) == 0 ? (old.st_mode & 07777) : 0600);
    bool ok = WriteWhole(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool ReadPrefFile(const QString &path, QByteArray &data) {
    data.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxPrefFileBytes)
        return false;
    // Read at most one byte beyond the limit: a file that grows meanwhile, or a
    // special file without a size, cannot make us read without end.
    data = file.read(MaxPrefFileBytes + 1);
    if (data.size() > MaxPrefFileBytes || file.error() != QFileDevice::NoError) {
        data.clear();
        return false;
    }
    return true;
}

bool PrefTextToInt(const QString &text, int &value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

} // namespace qvx
