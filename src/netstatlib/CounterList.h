#pragma once

#include "netstatlib/NetstatCounterObject.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Counters under their names, in insertion order (duplicates kept).
// Destroying the list destroys its counters from the last to the first.
class TCounterList : public TComponent {
public:
    // One row of a group's table: MIB-II object 1.3.6.1.2.1.group.number,
    // held as the ten arcs 1.3.6.1.2.1.group.number.tail.
    struct TCounterDef {
        uint32_t number;
        const char *name;
        const char *description;
        uint32_t tail[2] = {1, 1};
    };

    TCounterList() = default;
    ~TCounterList() override;
    TCounterList(const TCounterList &) = delete;
    TCounterList &operator=(const TCounterList &) = delete;

    void Add(std::unique_ptr<TNetstatCounterObject> counter);
    int32_t Count() const { return static_cast<int32_t>(m_counters.size()); }
    // The counter at index; EListError outside 0..Count() - 1.
    const TNetstatCounterObject &Counter(int32_t index) const;

protected:
    // Creates the group's counters in table order.
    void AddGroup(uint32_t group, std::span<const TCounterDef> defs);

private:
    std::vector<std::pair<std::string, std::unique_ptr<TNetstatCounterObject>>> m_counters;
};

// The four groups: each creates its counters in the order of its table.
class TIpStats final : public TCounterList {
public:
    TIpStats();
};

class TIcmpStats final : public TCounterList {
public:
    TIcmpStats();
};

class TTCPStats final : public TCounterList {
public:
    TTCPStats();
};

class TUdpStats final : public TCounterList {
public:
    TUdpStats();
};
