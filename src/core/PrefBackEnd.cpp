#include "core/PrefBackEnd.h"

#include "core/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

// The temporary files of a save are "<file>.XXXXXX": the name and six letters
// or digits. A save that was killed before its rename left one behind. A save
// holds a lock on its own while it writes, so one without a lock is nobody's
// and goes; one that another process is writing stays.
void RemoveStaleTemporaries(const QString &target) {
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QDir dir = info.absoluteDir();
    const auto isTemporary = [&prefix](const QString &name) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            return false;
        const QStringView tail = QStringView(name).mid(prefix.size());
        return std::all_of(tail.begin(), tail.end(), [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                   (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                   (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        });
    };
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporary(name))
            continue;
        const QByteArray stale = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(stale.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            qCInfo(lcStore) << "removing" << name << "left by a save that did not end";
            ::unlink(stale.constData());
        }
        ::close(fd);
    }
}

bool WriteOnce(const QString &target, const QString &dir, const QByteArray &data, bool *raced) {
    QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // Held until the file is closed: a save running beside this one sees that
    // the file is in use and leaves it.
    ::flock(fd, LOCK_EX);
    // A file of settings is the user's own; an existing one keeps its mode.
    struct stat old {};
    ::fchmod(fd, ::stat(QFile::encodeName(target).constData(), &old) == 0 ? (old.st_mode & 07777) : 0600);
    const bool written = WriteWhole(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    bool ok = written && ::rename(temp.constData(), QFile::encodeName(target).constData()) == 0;
    // Between mkostemp and flock another save may have taken the new file for
    // a stale one and removed it: then it is written again.
    *raced = written && !ok && errno == ENOENT;
    ok = ::close(fd) == 0 && ok;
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
    RemoveStaleTemporaries(target);
    bool raced = false;
    if (WriteOnce(target, dir, data, &raced))
        return true;
    return raced && WriteOnce(target, dir, data, &raced);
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
