#!/usr/bin/env bash
# Runs libFuzzer targets of a clang build (./test.sh's build-asan, configured with
# VELVORA_LIBFUZZER=ON) for a bounded time each, at the lowest priority, and prints the CPU
# time each really got. New inputs go to BUILD/fuzzwork/TARGET; the checked-in corpus is read.
#   [TIMEOUT=seconds per input] fuzz/campaign.sh SECONDS TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-asan}
seconds=$1
shift
mkdir -p "$build/fuzzwork"
for target in "$@"; do
  work="$build/fuzzwork/$target"
  mkdir -p "$work"
  log="$build/fuzzwork/$target.log"
  /usr/bin/time -f "$target cpu_user=%U cpu_sys=%S wall=%e" -a -o "$build/fuzzwork/cpu.txt" \
    nice -n 19 "$build/fuzz/$target" -max_total_time="$seconds" -timeout="${TIMEOUT:-300}" -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzzwork/$target-" "$work" "fuzz/corpus/$target" >"$log" 2>&1 || true
  tail -n 1 "$build/fuzzwork/cpu.txt"
done
