#include "netstatlib/AgentLink.h"

#include "netstatlib/NetStatErrors.h"

#include <ctime>
#include <dlfcn.h>
#include <string>

namespace {

// The directory this library was loaded from, with a trailing slash.
std::string OwnDirectory() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void *>(&OwnDirectory), &info) || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Milliseconds of a monotonic clock: the agent's uptime reference.
uint32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

} // namespace

TAgentLink::~TAgentLink() {
    Stop();
}

void TAgentLink::Start(void **trapEvent, snmp::TOid *supportedView) {
    // The sockets layer of this system needs no start-up (the agent reads the
    // kernel's statistics files); kMsgSocketsStartup is kept for a platform
    // where it does.
    m_socketsStarted = true;

    const std::string path = OwnDirectory() + snmp::kAgentFileName;
    m_agentLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_agentLibrary)
        throw EConnListError(netstat::kMsgNoAgent);
    m_init = reinterpret_cast<snmp::TInitFunction>(dlsym(m_agentLibrary, snmp::kInitName));
    m_query = reinterpret_cast<snmp::TQueryFunction>(dlsym(m_agentLibrary, snmp::kQueryName));
    if (!m_init || !m_query)
        throw EConnListError(netstat::kMsgNoAgent);
    if (!m_init(TickCount(), trapEvent, supportedView))
        throw EConnListError(netstat::kMsgAgentInit);
}

void TAgentLink::Stop() {
    if (m_agentLibrary)
        dlclose(m_agentLibrary);
    m_agentLibrary = nullptr;
    m_init = nullptr;
    m_query = nullptr;
    m_socketsStarted = false;
}

bool TAgentLink::Query(uint8_t requestType, snmp::TVarBindList &bindings) const {
    int32_t errorStatus = 0; // never read: a failed request answers false
    int32_t errorIndex = 0;
    return m_query && m_query(requestType, &bindings, &errorStatus, &errorIndex) != 0;
}
