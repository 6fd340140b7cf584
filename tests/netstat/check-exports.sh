#!/usr/bin/env bash
# check-exports.sh NETSTAT_LIBRARY AGENT_LIBRARY
# Each library defines exactly its C entry points and needs only the C and C++
# runtime (and the sanitizer runtimes in a sanitized build). The dynamic loader
# is part of that runtime: an optimised build that uses thread-local storage
# names it for __tls_get_addr.
set -u
status=0
check() { # LIBRARY EXPORT...
  local lib=$1; shift
  local want got needed
  want=$(printf '%s\n' "$@" | sort)
  got=$(readelf --dyn-syms -W "$lib" | awk '$5 == "GLOBAL" && $7 != "UND" {print $8}' | sed 's/@.*//' | sort)
  if [ "$got" != "$want" ]; then
    echo "FAIL: $lib exports:"; diff <(echo "$want") <(echo "$got"); status=1
  fi
  needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
    grep -Ev '^(libc|libm|libstdc\+\+|libgcc_s|libdl|libpthread|libasan|libubsan|ld-linux[-a-z0-9_]*)\.so' || true)
  if [ -n "$needed" ]; then
    echo "FAIL: $lib needs: $needed"; status=1
  fi
}
check "$1" INITDATA FREEDATA LockDATA UnLockDATA UpdateIPConnectionList NBofConnection GetConnectionNB \
  UpdateStatsList NBofUDPStats GetUDPStatsNB NBofTCPStats GetTCPStatsNB NBofIPStats GetIPStatsNB NBofICMPStats \
  GetICMPStatsNB GetNetStatError UpdateIPv6ConnectionList NBofIPv6Connection GetIPv6ConnectionNB
check "$2" SnmpExtensionInit SnmpExtensionQuery
[ $status = 0 ] && echo "PASS: exports and needed libraries"
exit $status
