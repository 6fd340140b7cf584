#include "SocketOwnerScan.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace mib2 {

namespace {

// A name of /proc or /proc/<pid>/fd as a whole decimal number.
template <typename T> bool Decimal(const char *name, T &value) {
    const char *end = name + std::strlen(name);
    const auto [ptr, ec] = std::from_chars(name, end, value);
    return ptr != name && ec == std::errc() && ptr == end;
}

} // namespace

TSocketOwnerScan::~TSocketOwnerScan() {
    CloseProc();
}

void TSocketOwnerScan::CloseProc() {
    if (m_proc)
        closedir(static_cast<DIR *>(m_proc));
    m_proc = nullptr;
}

void TSocketOwnerScan::WalkBegins() {
    m_mayRestart = true;
    m_alive.clear();
}

bool TSocketOwnerScan::Alive(uint32_t pid) {
    if (m_alive.count(pid))
        return true;
    // Signal 0 only asks: EPERM means a process of another user, alive.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    m_alive.insert(pid);
    return true;
}

uint32_t TSocketOwnerScan::Owner(uint64_t inode) {
    if (inode == 0)
        return 0; // no file refers to the socket: no process holds it
    for (;;) {
        if (const auto it = m_seen.find(inode); it != m_seen.end()) {
            if (Alive(it->second))
                return it->second;
            m_seen.erase(it); // its holder has ended; another may hold it now
        }
        if (!m_done) {
            ScanNextProcess();
            continue;
        }
        if (!m_mayRestart)
            return 0;
        // Every process was read before this socket was asked for: a new pass.
        m_mayRestart = false;
        m_seen.clear();
        m_done = false;
    }
}

bool TSocketOwnerScan::ScanNextProcess() {
    if (!m_proc && !(m_proc = opendir("/proc"))) {
        m_done = true;
        return false;
    }
    DIR *proc = static_cast<DIR *>(m_proc);
    while (const dirent *entry = readdir(proc)) {
        uint32_t pid = 0;
        if (!Decimal(entry->d_name, pid) || pid == 0)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "%u/fd", pid);
        // A process may end, or hide its descriptors from us: then it holds nothing we can see.
        const int fdDir = openat(dirfd(proc), path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0)
            continue;
        DIR *fds = fdopendir(fdDir);
        if (!fds) {
            close(fdDir);
            continue;
        }
        constexpr std::string_view kSocket = "socket:[";
        char link[64];
        while (const dirent *fd = readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            const ssize_t n = readlinkat(fdDir, fd->d_name, link, sizeof link);
            const std::string_view target(link, n > 0 ? static_cast<size_t>(n) : 0);
            if (target.size() < kSocket.size() + 2 || target.substr(0, kSocket.size()) != kSocket ||
                target.back() != ']')
                continue;
            uint64_t inode = 0;
            const char *first = target.data() + kSocket.size();
            const char *last = target.data() + target.size() - 1;
            const auto [ptr, ec] = std::from_chars(first, last, inode);
            if (ec == std::errc() && ptr == last)
                m_seen.try_emplace(inode, pid); // the first holder in /proc's order
        }
        closedir(fds);
        return true;
    }
    CloseProc();
    m_done = true;
    return false;
}

} // namespace mib2
