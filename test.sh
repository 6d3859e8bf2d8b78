#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build with all labels,
# then a clang ASan + UBSan build that runs the unit tests, the imaging kit's gpu tests (a few
# seconds on the software rasteriser) and replays the fuzz corpora.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The sanitizer build is clang's, with the fuzz targets as libFuzzer binaries as well (see
# fuzz/README.md); a tree configured with another compiler starts afresh.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELVORA_SANITIZE=ON -DVELVORA_LIBFUZZER=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|fuzz'
# The GPU tests run without the leak checker: the software GL driver keeps dynamic thread-local
# blocks whose bounds the leak checker's thread scan misreads and crashes on (at exit, after the
# test passed); addresses and undefined behaviour are still checked.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L gpu
echo "All tests passed."
