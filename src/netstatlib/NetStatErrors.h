#pragma once

#include "netstatlib/NetStatExports.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// Root classes of the library's objects, and its errors: each error class
// carries its message and tells its class code (NetStatExports.h), which is
// how a failure crosses the library's boundary.

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {};

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string &message) : std::runtime_error(message) {}
    virtual int32_t ErrorClass() const = 0;
};

// The list error of the class library: an index outside 0..count - 1.
class EListError : public Exception {
public:
    explicit EListError(int32_t index);
    int32_t ErrorClass() const override { return netstat::kListError; }
};

class EConnListError : public Exception {
public:
    using Exception::Exception;
    int32_t ErrorClass() const override { return netstat::kConnListError; }
};

class EConnListLockError : public EConnListError {
public:
    using EConnListError::EConnListError;
    int32_t ErrorClass() const override { return netstat::kConnListLockError; }
};

class EConnListUnlockError : public EConnListError {
public:
    using EConnListError::EConnListError;
    int32_t ErrorClass() const override { return netstat::kConnListUnlockError; }
};

class EConnListRefreshError : public EConnListError {
public:
    using EConnListError::EConnListError;
    int32_t ErrorClass() const override { return netstat::kConnListRefreshError; }
};

class ENetstatError : public Exception {
public:
    using Exception::Exception;
    int32_t ErrorClass() const override { return netstat::kNetstatError; }
};

// The fixed messages.
namespace netstat {
inline constexpr const char *kMsgSocketsStartup = "Failed to initialize Windows Sockets library.";
inline constexpr const char *kMsgNoAgent = "SNMP extension agent library is not available.";
inline constexpr const char *kMsgAgentInit = "Error initializing SNMP extension agent.";
inline constexpr const char *kMsgNoResources = "Error allocating required resources";
inline constexpr const char *kMsgLock = "Connection list lock failure";
inline constexpr const char *kMsgUnlock = "Connection list unlock failure";
inline constexpr const char *kMsgNotInThisState =
    "Requested operation is not supported in the current state.";
inline constexpr const char *kMsgQueryFailed = "SNMP query failed.";
inline constexpr const char *kMsgEndOfResults = "Unexpected end of query results encountered.";
inline constexpr const char *kMsgResultType = "Unexpected result type";
inline constexpr const char *kMsgNoRecord = "No record to fill";
inline constexpr const char *kMsgBadIndex = "Unexpected object identifier in query results.";
} // namespace netstat
