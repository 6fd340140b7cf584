#!/usr/bin/env bash
# Builds the DNS decoder's libFuzzer target with clang (apart from the normal
# build) and runs it from the checked-in corpus.
# Usage: scripts/fuzz-dns.sh [SECONDS] (default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-300}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVX_FUZZ=ON \
  -DQVX_SANITIZE=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzz_dnsdecode
WORK=build-fuzz/dns-corpus
mkdir -p "$WORK" build-fuzz/dns-crashes
cp tests/dns/corpus/*.bin "$WORK"/
# One job: the build machine's two cores are shared.
build-fuzz/tests/dns/fuzz_dnsdecode -max_total_time="$SECONDS_TO_RUN" -max_len=600 -timeout=5 \
  -artifact_prefix=build-fuzz/dns-crashes/ -print_final_stats=1 "$WORK"
