#!/usr/bin/env bash
# Installs what is missing, checks the C++ files' format (tools/check-format.sh), builds, and
# runs every test: unit tests, then the end-to-end tests, each of which starts the real engine
# on a virtual display of its own; then the Windows build's tests under Wine
# (tools/test-windows.sh); then, once every test passed, the fuzzers of the movie's requests,
# of the host's calls and of the module loader for a fixed number of inputs (fuzz/run.sh: its
# own clang build).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/check-format.sh
tools/build.sh
build=${VORN_BUILD_DIR:-build}
logs=("$build/ctest.log" "${VORN_WIN64_BUILD_DIR:-build-win64}/ctest.log"
  "${VORN_WIN32_BUILD_DIR:-build-win32}/ctest.log")
rm -f "${logs[@]}"

# A failing Linux run does not keep the Windows tests from running, nor the other way round.
status=0
(cd "$build" && ctest --output-on-failure --timeout 300 -j "$(nproc)") | tee "$build/ctest.log" ||
  status=1
tools/test-windows.sh || status=1
[ $status -ne 0 ] || fuzz/run.sh

# The verdict closes the output, in ctest's words, over every test run; a run that never
# reached its verdict (its build failed) is named.
passed=0 failed=0 runs=() unfinished=()
for log in "${logs[@]}"; do
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" 2>/dev/null |
    tail -n 1) || true
  if [ -z "$line" ]; then
    unfinished+=("$(dirname "$log")")
    continue
  fi
  read -r run_failed run_total < <(
    sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1 \2/' <<<"$line")
  passed=$((passed + run_total - run_failed)) failed=$((failed + run_failed))
  runs+=(", $(dirname "$log") $run_total")
done
total=$((passed + failed))
percent=$((total > 0 ? (passed * 100 + total / 2) / total : 0))
[ $failed -eq 0 ] || [ $percent -lt 100 ] || percent=99
runs_text=$(printf '%s' "${runs[@]}")
verdict="$percent% tests passed, $failed tests failed out of $total (${runs_text#, })"
[ ${#unfinished[@]} -eq 0 ] || { verdict+="; no tests ran in ${unfinished[*]}"; status=1; }
echo "$verdict"
exit $status
