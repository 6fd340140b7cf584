#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace mib2 {

// Which process holds a socket, found from the links under /proc/<pid>/fd
// ("socket:[inode]"). Reading every descriptor of every process is what
// costs, so the scan is lazy and remembers:
// - it goes through the processes in the order /proc lists them and stops
//   after the one that holds the asked socket; the next question goes on
//   from there, and every socket seen on the way is remembered (with its
//   first holder);
// - what was found stays known while its process lives (socket inode numbers
//   are not reused), so a walk asks the kernel nothing for sockets an earlier
//   walk found;
// - a socket not found once every process has been read sends the scan back
//   to the first process, forgetting what it knew, at most once per walk (a
//   socket no process holds, in TIME_WAIT say, costs one pass, not one per
//   question).
class TSocketOwnerScan final {
public:
    TSocketOwnerScan() = default;
    ~TSocketOwnerScan();
    TSocketOwnerScan(const TSocketOwnerScan &) = delete;
    TSocketOwnerScan &operator=(const TSocketOwnerScan &) = delete;

    // The holder of inode, 0 when no process this one may see holds it.
    uint32_t Owner(uint64_t inode);
    // A new walk begins: one more pass from the first process is allowed, and
    // processes are checked again for life.
    void WalkBegins();

private:
    // Reads the next process's descriptors; false at the end of /proc.
    bool ScanNextProcess();
    bool Alive(uint32_t pid);
    void CloseProc();

    std::unordered_map<uint64_t, uint32_t> m_seen; // inode -> holder
    std::unordered_set<uint32_t> m_alive;          // processes seen alive in this walk
    void *m_proc = nullptr;                        // DIR of /proc, open while a pass is under way
    bool m_done = false;                           // this pass has read every process
    bool m_mayRestart = true;                      // a new pass is allowed in this walk
};

} // namespace mib2
