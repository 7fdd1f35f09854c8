#!/usr/bin/env bash
# Installs what is missing, checks the C++ files' format (tools/check-format.sh), builds, and
# runs every test: unit tests, then the end-to-end tests, each of which starts the real engine
# on a virtual display of its own, then the fuzzers of the movie's requests, of the host's
# calls and of the module loader for a fixed number of inputs (fuzz/run.sh: its own clang
# build).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/check-format.sh
tools/build.sh
build=${VORN_BUILD_DIR:-build}
(cd "$build" && ctest --output-on-failure --timeout 300 -j "$(nproc)") | tee "$build/ctest.log"
fuzz/run.sh
# The tests' verdict closes the output, after the fuzzers' own lines.
grep -E '^[0-9]+% tests passed' "$build/ctest.log" | tail -n 1
