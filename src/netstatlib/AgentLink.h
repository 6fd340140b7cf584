#pragma once

#include "platform/mib2agent/SnmpExtension.h"

// What every object of the library holds of the MIB-II agent: the sockets
// start-up flag, the loaded agent library and its two entry points.
class TAgentLink final {
public:
    TAgentLink() = default;
    ~TAgentLink();
    TAgentLink(const TAgentLink &) = delete;
    TAgentLink &operator=(const TAgentLink &) = delete;

    // Agent start-up: sockets, the agent library from this library's own
    // directory, its two entry points, its initialisation (which fills
    // trapEvent and supportedView). Throws EConnListError.
    void Start(void **trapEvent, snmp::TOid *supportedView);
    // Unloads the agent library, then stops sockets when they were started.
    void Stop();

    // One request of the given type on bindings; false when the agent failed it.
    bool Query(uint8_t requestType, snmp::TVarBindList &bindings) const;

private:
    bool m_socketsStarted = false;
    void *m_agentLibrary = nullptr;
    snmp::TQueryFunction m_query = nullptr;
    snmp::TInitFunction m_init = nullptr;
};
