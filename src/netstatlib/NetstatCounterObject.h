#pragma once

#include "netstatlib/AgentLink.h"
#include "netstatlib/NetStatErrors.h"

#include <cstdint>
#include <string>

// One MIB-II counter, read live from the agent at every ReadValue. Each
// counter object loads and initialises the agent for itself.
class TNetstatCounterObject final : public TObject {
public:
    // Agent start-up (EConnListError), then Name, Description and the request:
    // the table's ten arcs with the eighth (the object's own number) lowered
    // by one, so that the GETNEXT successor is the object's instance.
    TNetstatCounterObject(std::string name, const uint32_t (&tableArcs)[10], std::string description);
    TNetstatCounterObject(const TNetstatCounterObject &) = delete;
    TNetstatCounterObject &operator=(const TNetstatCounterObject &) = delete;

    // One GETNEXT from RequestId: the number of an INTEGER, Counter32, Gauge32
    // or UInteger32 answer. ENetstatError when the query fails or the answer
    // has another type.
    uint32_t ReadValue() const;

    const std::string &Name() const { return m_name; }
    const std::string &Description() const { return m_description; }
    const uint32_t (&RequestId() const)[10] { return m_requestId; }

private:
    std::string m_name;
    uint32_t m_requestId[10];
    std::string m_description;
    TAgentLink m_agent;
};
