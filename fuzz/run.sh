#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own (the main build stays g++)
# and runs dispatch_fuzz for a fixed number of inputs, starting from the seed corpus and from
# what earlier runs found. Fails when the fuzzer finds a crash, a sanitizer report, a hang or a
# request that wrote where it must not; the input is kept and replays with
#   BUILD/bin/dispatch_fuzz BUILD/fuzz-artifacts/<file>
#
#   fuzz/run.sh [libFuzzer flags...]
# VORN_FUZZ_BUILD_DIR (default build-fuzz) and VORN_FUZZ_RUNS (default 40000, about a minute on two cores) change the folder
# and the number of inputs; the flags go to the fuzzer after ours (e.g. -seed=1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/${VORN_FUZZ_BUILD_DIR:-build-fuzz}
runs=${VORN_FUZZ_RUNS:-40000}

echo "fuzz/run.sh: building dispatch_fuzz with clang in $build" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVORN_BUILD_FUZZ=ON -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" --target dispatch_fuzz

# New inputs go to the first folder only: the seeds in the repository stay as they are.
found=$build/fuzz-corpus/dispatch
artifacts=$build/fuzz-artifacts
log=$build/dispatch_fuzz.log
mkdir -p "$found" "$artifacts"
echo "fuzz/run.sh: dispatch_fuzz, $runs inputs (log: $log)" >&2
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
if ! "$build/bin/dispatch_fuzz" -runs="$runs" -max_len=4096 -timeout=5 \
  -dict="$root/fuzz/dispatch.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" \
  "$found" "$root/fuzz/corpus/dispatch" >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "fuzz/run.sh: dispatch_fuzz found a fault; the input is in $artifacts" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)|INFO: Seed' "$log" >&2
