// A MIB-II agent for tests: GETNEXT over a view the test sets, and the
// failures the statistics library must report.

#include "StubAgent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex Mutex;
std::condition_variable Released;
std::vector<TStubVar> View;
int32_t InitResult = 1;
bool QueryFails = false;
bool Hold = false;
bool Holding = false;
void (*Callback)() = nullptr;
int32_t Queries = 0;

bool Less(const snmp::TOid &a, const snmp::TOid &b) {
    return std::lexicographical_compare(a.arcs, a.arcs + a.length, b.arcs, b.arcs + b.length);
}

} // namespace

STUB_EXPORT void StubSetView(const TStubVar *vars, int32_t count) {
    const std::lock_guard lock(Mutex);
    View.assign(vars, vars + count);
    std::sort(View.begin(), View.end(),
              [](const TStubVar &a, const TStubVar &b) { return Less(a.name, b.name); });
}
STUB_EXPORT void StubSetInitResult(int32_t result) {
    InitResult = result;
}
STUB_EXPORT void StubSetQueryFails(int32_t fails) {
    QueryFails = fails != 0;
}
STUB_EXPORT void StubHoldNextQuery() {
    const std::lock_guard lock(Mutex);
    Hold = true;
}
STUB_EXPORT int32_t StubHolding() {
    const std::lock_guard lock(Mutex);
    return Holding;
}
STUB_EXPORT void StubRelease() {
    const std::lock_guard lock(Mutex);
    Hold = false;
    Released.notify_all();
}
STUB_EXPORT void StubCallDuringNextQuery(void (*callback)()) {
    Callback = callback;
}
STUB_EXPORT int32_t StubQueryCount() {
    return Queries;
}

STUB_EXPORT int32_t SnmpExtensionInit(uint32_t, void **trapEvent, snmp::TOid *supportedView) {
    *trapEvent = nullptr;
    *supportedView = snmp::TOid{};
    return InitResult;
}

#ifndef STUB_WITHOUT_QUERY
STUB_EXPORT int32_t SnmpExtensionQuery(uint8_t requestType, snmp::TVarBindList *bindings,
                                       int32_t *errorStatus, int32_t *errorIndex) {
    if (void (*callback)() = std::exchange(Callback, nullptr))
        callback();
    std::unique_lock lock(Mutex);
    ++Queries;
    if (Hold) {
        Holding = true;
        Released.wait_for(lock, std::chrono::seconds(5), [] { return !Hold; });
        Holding = false;
    }
    *errorStatus = 0;
    *errorIndex = 0;
    if (QueryFails || requestType != snmp::kGetNext || bindings->count != 1)
        return 0;
    snmp::TVarBind &b = bindings->list[0];
    const auto next =
        std::upper_bound(View.begin(), View.end(), b.name,
                         [](const snmp::TOid &name, const TStubVar &v) { return Less(name, v.name); });
    if (next == View.end()) {
        b.value = snmp::TValue{};
        b.value.type = snmp::kNull;
        return 1;
    }
    b.name = next->name;
    b.value = next->value;
    return 1;
}
#endif
