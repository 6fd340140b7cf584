#!/usr/bin/env bash
# Builds a fuzz target as a libFuzzer fuzzer with clang (apart from the normal
# build) and runs it from its checked-in seed corpus; what it finds beyond the
# seeds stays in build-fuzz/<target>-corpus, crashes in build-fuzz/<target>-crashes.
# Usage: scripts/fuzz.sh TARGET [SECONDS] (default 300); TARGET is one of
#   dnsdecode icmppacket smtpclient netsend timeclient rtfreader mib2view
#   prefstore ipscanrange queryanswer
# or "list" to print the targets and their corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}
SECONDS_TO_RUN=${2:-300}
declare -A CORPUS=(
  [dnsdecode]=tests/dns/corpus
  [icmppacket]=tests/icmp/fuzz-corpus/icmppacket
  [smtpclient]=tests/notify/fuzz-corpus/smtpclient
  [netsend]=tests/notify/fuzz-corpus/netsend
  [timeclient]=tests/time/fuzz-corpus/timeclient
  [rtfreader]=tests/app/fuzz-corpus/rtfreader
  [prefstore]=tests/app/fuzz-corpus/prefstore
  [mib2view]=tests/netstat/fuzz-corpus/mib2view
  [ipscanrange]=tests/cli/fuzz-corpus/ipscanrange
  [queryanswer]=tests/query/fuzz-corpus/queryanswer
)
if [ "$TARGET" = list ]; then
  for t in "${!CORPUS[@]}"; do echo "$t ${CORPUS[$t]}"; done | sort
  exit 0
fi
[ -n "${CORPUS[$TARGET]:-}" ] || { echo "unknown fuzz target '$TARGET' (scripts/fuzz.sh list)" >&2; exit 2; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVX_FUZZ=ON \
  -DQVX_SANITIZE=OFF -DQVX_WERROR=OFF >/dev/null
nice -n 10 cmake --build build-fuzz -j2 --target "fuzz_$TARGET"
WORK=build-fuzz/$TARGET-corpus
mkdir -p "$WORK" "build-fuzz/$TARGET-crashes"
cp "${CORPUS[$TARGET]}"/* "$WORK"/
BINARY=$(find build-fuzz/tests -type f -name "fuzz_$TARGET" | head -n 1)
# One job: the build machine's cores are shared.
nice -n 10 "$BINARY" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 \
  -artifact_prefix="build-fuzz/$TARGET-crashes/" -print_final_stats=1 "$WORK"
