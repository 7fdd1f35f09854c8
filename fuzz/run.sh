#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own (the main build stays g++)
# and runs each for a fixed number of inputs, starting from its seed corpus and from what
# earlier runs found:
#   dispatch_fuzz   the movie's requests through the main window's dispatch
#   invoke_fuzz     the host's calls into the movie, read and written back
#   pe_loader_fuzz  module images through the Flash hosting component's loader and lookups,
#                   seeded with the images pe_seeds writes and the test modules
# Fails when a fuzzer finds a crash, a sanitizer report, a hang, a request that wrote where it
# must not or a call that does not read back; the input is kept and replays with
#   BUILD/bin/TARGET BUILD/fuzz-artifacts/<file>
#
#   fuzz/run.sh [libFuzzer flags...]
# VORN_FUZZ_BUILD_DIR (default build-fuzz) and VORN_FUZZ_RUNS (default 40000 for each target:
# about a minute for dispatch_fuzz on two cores, seconds for invoke_fuzz) change the folder and
# the number of inputs; the flags go to the fuzzers after ours (e.g. -seed=1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/${VORN_FUZZ_BUILD_DIR:-build-fuzz}
runs=${VORN_FUZZ_RUNS:-40000}

echo "fuzz/run.sh: building the fuzz targets with clang in $build" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVORN_BUILD_FUZZ=ON -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" --target dispatch_fuzz invoke_fuzz pe_loader_fuzz pe_seeds

artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Runs NAME_fuzz on inputs up to MAX_LEN bytes, from the seeds in SEEDS, with fuzz/NAME.dict.
# New inputs go to the first folder only: the seeds stay as they are.
run() {
  local name=$1 max_len=$2 seeds=$3
  shift 3
  local found=$build/fuzz-corpus/$name log=$build/${name}_fuzz.log
  mkdir -p "$found"
  echo "fuzz/run.sh: ${name}_fuzz, $runs inputs (log: $log)" >&2
  if ! "$build/bin/${name}_fuzz" -runs="$runs" -max_len="$max_len" -timeout=5 \
    -dict="$root/fuzz/$name.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" \
    "$found" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz/run.sh: ${name}_fuzz found a fault; the input is in $artifacts" >&2
    exit 1
  fi
  grep -aE '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)|INFO: Seed' "$log" >&2
}

run dispatch 4096 "$root/fuzz/corpus/dispatch" "$@"
run invoke 4096 "$root/fuzz/corpus/invoke" "$@"
# The seed images are written afresh by the image writer of the unit tests, beside copies of the
# test modules.
pe_seeds=$build/pe-seeds
rm -rf "$pe_seeds" && mkdir -p "$pe_seeds"
"$build/bin/pe_seeds" "$pe_seeds"
run pe_loader 16384 "$pe_seeds" "$@"
