#include "Mib2Source.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace mib2 {

namespace {

const char *PathOf(TMib2Source::TFile file) {
    switch (file) {
    case TMib2Source::TFile::Snmp:
        return "/proc/net/snmp";
    case TMib2Source::TFile::Tcp:
    case TMib2Source::TFile::TcpListeners:
        return "/proc/net/tcp";
    case TMib2Source::TFile::Udp:
        return "/proc/net/udp";
    case TMib2Source::TFile::Tcp6:
    case TMib2Source::TFile::Tcp6Listeners:
        return "/proc/net/tcp6";
    case TMib2Source::TFile::Udp6:
        return "/proc/net/udp6";
    }
    return "";
}

bool IsListeners(TMib2Source::TFile file) {
    return file == TMib2Source::TFile::TcpListeners || file == TMib2Source::TFile::Tcp6Listeners;
}

bool IsIpv6(TMib2Source::TFile file) {
    return file == TMib2Source::TFile::Tcp6 || file == TMib2Source::TFile::Udp6 ||
           file == TMib2Source::TFile::Tcp6Listeners;
}

// The k-th blank-separated field of a line.
std::string_view Field(std::string_view line, int k) {
    for (;; --k) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return {};
        line.remove_prefix(start);
        const size_t end = std::min(line.find(' '), line.size());
        if (k == 0)
            return line.substr(0, end);
        line.remove_prefix(end);
    }
}

} // namespace

bool PastListeners(std::string_view text, size_t from) {
    size_t start = from == 0 ? 0 : text.rfind('\n', from - 1) + 1; // npos + 1 is 0
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view line = text.substr(start, end - start);
        const std::string_view state = Field(line, 3); // "sl: local remote st ..."
        if (Field(line, 0) != "sl" && !state.empty() && state != "0A")
            return true;
    }
    return false;
}

bool TProcNetSource::Read(TFile file, std::string &text) {
    const int fd = ::open(PathOf(file), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && IsIpv6(file)) {
        text.clear(); // IPv6 is off in this kernel: no sockets
        return true;
    }
    if (fd < 0)
        return false;
    // These files have no size: read in large slices (the kernel fills each
    // read with as many whole lines as fit) until the end, or, for the
    // listeners alone, until a socket that is not listening shows.
    constexpr size_t kSlice = 256 * 1024;
    size_t used = 0;
    bool ok = true;
    for (;;) {
        text.resize(used + kSlice);
        const ssize_t n = ::read(fd, text.data() + used, kSlice);
        if (n > 0) {
            const size_t from = used;
            used += static_cast<size_t>(n);
            if (IsListeners(file) && PastListeners(std::string_view(text.data(), used), from))
                break;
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
