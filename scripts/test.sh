#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: every test under AddressSanitizer
# and UndefinedBehaviorSanitizer, the engine targets built alone (no widgets),
# then a release build of the program, an offscreen start of it, its install,
# and its Debian package (lintian, installed by apt and purged).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS=$(nproc)
WERROR=OFF
[ -n "${CI:-}" ] && WERROR=ON

cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DQVX_SANITIZE=ON -DQVX_WERROR=$WERROR >/dev/null
cmake --build build-tests -j "$JOBS"
cmake --build build-tests --target format-check

echo "Engine targets alone, without Qt Widgets"
cmake -S . -B build-engine -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_ENGINE_ONLY=ON -DQVX_WERROR=$WERROR >/dev/null
cmake --build build-engine -j "$JOBS"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF -DQVX_WERROR=$WERROR >/dev/null
cmake --build build -j "$JOBS"
echo "The release build's run-time libraries export what they should and need no more"
bash tests/netstat/check-exports.sh build/src/QVX_NetStat.so build/src/QVX_Mib2Agent.so
echo "Smoke start of the release program (offscreen)"
QT_QPA_PLATFORM=offscreen QVX_QUIT_AFTER_MS=500 timeout 30 build/src/QVX
echo "The release build installed"
bash tests/app/install-check.sh build io.github.quorvix.Quorvix
echo "The Debian package of the release build: lintian, installed by apt, removed"
rm -f quorvix_*.deb
package=$(bash scripts/package.sh build | tail -n 1)
bash tests/app/package-check.sh "$package"

cd build-tests
ctest --output-on-failure -j "$JOBS" --timeout 600
