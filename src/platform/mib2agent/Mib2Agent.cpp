// The MIB-II agent library: the two C entry points of the agent calling
// convention (SnmpExtension.h), answering GETNEXT from the view of this
// process's network namespace. Nothing else is exported.

#include "Mib2View.h"
#include "SnmpExtension.h"

#include <mutex>

#define QVX_AGENT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One view per process, shared by every caller that loaded the library (the
// statistics library loads it once per object it creates).
struct TAgent {
    std::mutex mutex;
    mib2::TProcNetSource source;
    mib2::TMib2View view{source};
};

TAgent &Agent() {
    static TAgent agent;
    return agent;
}

int32_t Fail(int32_t *errorStatus, int32_t *errorIndex, int32_t status) {
    if (errorStatus)
        *errorStatus = status;
    if (errorIndex)
        *errorIndex = 1;
    return 0;
}

} // namespace

// Kept cheap: it runs once for every object of the statistics library.
QVX_AGENT_EXPORT int32_t SnmpExtensionInit(uint32_t /*uptimeReference*/, void **trapEvent,
                                           snmp::TOid *supportedView) {
    if (trapEvent)
        *trapEvent = nullptr; // this agent sends no traps
    if (supportedView) {
        *supportedView = snmp::TOid{};
        const uint32_t mib2[] = {1, 3, 6, 1, 2, 1};
        for (uint32_t arc : mib2)
            supportedView->arcs[supportedView->length++] = arc;
    }
    return 1;
}

QVX_AGENT_EXPORT int32_t SnmpExtensionQuery(uint8_t requestType, snmp::TVarBindList *bindings,
                                            int32_t *errorStatus, int32_t *errorIndex) {
    // GETNEXT on exactly one binding; anything else fails.
    if (requestType != snmp::kGetNext || !bindings || bindings->count != 1 || !bindings->list ||
        bindings->list->name.length > snmp::kMaxArcs)
        return Fail(errorStatus, errorIndex, snmp::kGenErr);
    snmp::TVarBind &binding = *bindings->list;
    mib2::TMib2View::TResult result;
    try {
        TAgent &agent = Agent();
        const std::lock_guard lock(agent.mutex);
        result = agent.view.GetNext(binding.name, binding.value);
    } catch (...) { // no exception crosses the C boundary (out of memory is the only one)
        return Fail(errorStatus, errorIndex, snmp::kGenErr);
    }
    switch (result) {
    case mib2::TMib2View::TResult::Answer:
        if (errorStatus)
            *errorStatus = snmp::kNoError;
        if (errorIndex)
            *errorIndex = 0;
        return 1;
    case mib2::TMib2View::TResult::EndOfView:
        // A value of type NULL marks the end; the request itself succeeded.
        if (errorStatus)
            *errorStatus = snmp::kNoSuchName;
        if (errorIndex)
            *errorIndex = 1;
        return 1;
    case mib2::TMib2View::TResult::Failure:
        break;
    }
    return Fail(errorStatus, errorIndex, snmp::kGenErr);
}
