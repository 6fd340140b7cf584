#include "Mib2Source.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mib2 {

namespace {

const char *PathOf(TMib2Source::TFile file) {
    switch (file) {
    case TMib2Source::TFile::Snmp:
        return "/proc/net/snmp";
    case TMib2Source::TFile::Tcp:
        return "/proc/net/tcp";
    case TMib2Source::TFile::Udp:
        return "/proc/net/udp";
    case TMib2Source::TFile::Tcp6:
        return "/proc/net/tcp6";
    case TMib2Source::TFile::Udp6:
        return "/proc/net/udp6";
    }
    return "";
}

} // namespace

bool TProcNetSource::Read(TFile file, std::string &text) {
    const int fd = ::open(PathOf(file), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && (file == TFile::Tcp6 || file == TFile::Udp6)) {
        text.clear(); // IPv6 is off in this kernel: no sockets
        return true;
    }
    if (fd < 0)
        return false;
    // These files have no size: read in large slices (the kernel fills each
    // read with as many whole lines as fit) until the end.
    constexpr size_t kSlice = 256 * 1024;
    size_t used = 0;
    bool ok = true;
    for (;;) {
        if (text.size() < used + kSlice)
            text.resize(used + kSlice);
        const ssize_t n = ::read(fd, text.data() + used, kSlice);
        if (n > 0) {
            used += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ok = n == 0;
        break;
    }
    ::close(fd);
    text.resize(used);
    return ok;
}

uint32_t TProcNetSource::SocketOwner(uint64_t inode) {
    return m_owners.Owner(inode);
}

void TProcNetSource::WalkBegins() {
    m_owners.WalkBegins();
}

} // namespace mib2
