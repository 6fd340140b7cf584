#include "netstatlib/NetstatCounterObject.h"

#include <cstring>

TNetstatCounterObject::TNetstatCounterObject(std::string name, const uint32_t (&tableArcs)[10],
                                             std::string description) {
    void *trapEvent = nullptr; // outputs of the agent's start-up, not kept here
    snmp::TOid supportedView{};
    m_agent.Start(&trapEvent, &supportedView);
    m_name = std::move(name);
    m_description = std::move(description);
    std::memcpy(m_requestId, tableArcs, sizeof m_requestId);
    m_requestId[7] -= 1;
}

uint32_t TNetstatCounterObject::ReadValue() const {
    snmp::TVarBind binding{};
    binding.name.length = 10;
    std::memcpy(binding.name.arcs, m_requestId, sizeof m_requestId);
    snmp::TVarBindList bindings{&binding, 1};
    if (!m_agent.Query(snmp::kGetNext, bindings))
        throw ENetstatError(netstat::kMsgQueryFailed);
    switch (binding.value.type) {
    case snmp::kInteger:
    case snmp::kCounter32:
    case snmp::kGauge32:
    case snmp::kUInteger32:
        return binding.value.number; // the answer's name is not examined
    default:
        throw ENetstatError(netstat::kMsgResultType);
    }
}
