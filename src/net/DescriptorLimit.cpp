#include "net/DescriptorLimit.h"

#include "core/LogCategories.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>

namespace qvx {

long RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        qCWarning(lcNet) << "open file limit not readable:" << strerror(errno);
        return -1;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
        else
            qCWarning(lcNet) << "open file limit not raised:" << strerror(errno);
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return 1L << 30;
    return long(limit.rlim_cur);
}

int OpenDescriptorCount() {
    const QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        return -1;
    // The listing holds the descriptor that reads it, too.
    return int(fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size()) - 1;
}

} // namespace qvx
