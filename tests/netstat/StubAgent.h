#pragma once

// The control exports of the test agent (StubAgent.cpp): a MIB-II agent whose
// view, failures and timing the test sets. The test loads it by the same path
// as the statistics library does, so both share its state.

#include "platform/mib2agent/SnmpExtension.h"

#include <cstdint>

struct TStubVar {
    snmp::TOid name;
    snmp::TValue value;
};

using TStubSetView = void (*)(const TStubVar *vars, int32_t count); // sorted by name
using TStubSetView = void (*)(const TStubVar *vars, int32_t count);
using TStubSetInitResult = void (*)(int32_t result);
using TStubSetQueryFails = void (*)(int32_t fails);
// The next query waits until released (at most 5 s), reporting that it waits.
using TStubHoldNextQuery = void (*)();
using TStubHolding = int32_t (*)();
using TStubRelease = void (*)();
// The next query calls callback once before it answers.
using TStubCallDuringNextQuery = void (*)(void (*callback)());
using TStubQueryCount = int32_t (*)();
