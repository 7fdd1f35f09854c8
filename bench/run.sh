#!/usr/bin/env bash
# Measures the Flash object and prints one table: call costs (flash_bench), the start-up of
# vorn with the demo game and with the probe movie (to the first call, to the first frame on
# screen, the memory of all its processes, and the CPU while the movie idles on its first
# screen), and the start-up of Debian's Chromium with the same engine and movie (the demo game)
# as a baseline; the CPU a movie costs while nothing moves (idle.py: vorn in front, behind
# another window and minimised, beside Chromium in front; the probe movie and a movie that
# draws nothing); the checks against the targets come after that table. Then a movie played
# from memory beside the same from its file (memory_movie_bench); then the host's own work
# without the engine: the movie's requests through the dispatch (dispatch_bench), the start-up
# work before the engine loads (startup_bench), and the Flash hosting component's loader
# mapping a large module (pe_loader_bench), its content provider carrying a large movie
# (content_provider_bench) and its wave write hook scaling 16-bit audio (wave_scaling_bench).
#
#   bench/run.sh [BUILD_DIR]     (default: build; built beforehand, this script builds nothing)
#
# Each measurement gets a fresh display of its own, and they run one after another: run it on
# an otherwise idle machine, since two vCPUs shared with a build change every figure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
with_display=$here/../tests/e2e/with-display.sh
build=${1:-build}
if ! bin=$(cd "$build" 2>/dev/null && pwd)/bin; then
  echo "run.sh: no build folder $build" >&2
  exit 1
fi

for needed in flash_bench vorn data movies/probe.swf engine/ruffle/ruffle.js; do
  if [ ! -e "$bin/$needed" ]; then
    echo "run.sh: $build/bin/$needed is missing; build first: cmake --build $build" >&2
    exit 1
  fi
done

work=$(mktemp -d)
failed=
# Logs stay when a measurement failed; the table names the file to read.
trap '[ -n "$failed" ] && echo "run.sh: logs kept in $work" >&2 || rm -rf "$work"' EXIT

# Figure 7 and the idle baseline need Chromium; only root may install it.
chromium_missing=
if ! command -v chromium >/dev/null; then
  if [ "$(id -u)" = 0 ]; then
    echo "run.sh: installing chromium for the baseline" >&2
    { apt-get install -y chromium || { apt-get update && apt-get install -y chromium; }; } \
      >"$work/apt.log" 2>&1 || true
  fi
  command -v chromium >/dev/null ||
    chromium_missing="skipped: Chromium is not installed (run as root, or apt-get install chromium)"
fi

# Percent of all CPUs busy over one second. The figures are only comparable when the machine
# was idle before each measurement; the highest value goes into the report. Other work skews
# them both ways: it takes CPU time, but it also keeps idle virtual CPUs from halting, and on a
# VM that halts at once a call between processes that finds its CPU halted waits to wake it.
busiest=0
sample_busy() {
  local u n s i w q sq st t1 i1 t2 i2 busy
  read -r _ u n s i w q sq st _ </proc/stat
  t1=$((u + n + s + i + w + q + sq + st)) i1=$((i + w))
  sleep 1
  read -r _ u n s i w q sq st _ </proc/stat
  t2=$((u + n + s + i + w + q + sq + st)) i2=$((i + w))
  busy=$((100 * ((t2 - t1) - (i2 - i1)) / (t2 - t1 > 0 ? t2 - t1 : 1)))
  [ "$busy" -gt "$busiest" ] && busiest=$busy
  return 0
}

# Runs a measurement that writes one JSON object to $work/NAME.json; on failure keeps its
# error for the table and shows its log.
measure() {
  local out=$work/$1.json log=$work/$1.log
  shift
  sample_busy
  if ! "$with_display" "$@" >"$log" 2>&1; then
    failed=1
    echo "run.sh: $* failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    [ -s "$out" ] || echo '{"error": "failed, see the log above"}' >"$out"
  fi
}

echo "run.sh: call costs (flash_bench)" >&2
measure flash "$bin/flash_bench" "$work/flash.json"
echo "run.sh: vorn start-up with the demo game" >&2
measure vorn python3 "$here/startup.py" vorn "$bin" --work "$work" --out "$work/vorn.json"
echo "run.sh: vorn start-up with the probe movie" >&2
measure vorn-probe python3 "$here/startup.py" vorn "$bin" --movie "$bin/movies/probe.swf" \
  --work "$work" --out "$work/vorn-probe.json"
if [ -n "$chromium_missing" ]; then
  for name in chromium chromium-canvas; do
    printf '{"skipped": "%s"}\n' "$chromium_missing" >"$work/$name.json"
  done
else
  echo "run.sh: Chromium start-up" >&2
  measure chromium python3 "$here/startup.py" chromium "$bin" --work "$work" \
    --out "$work/chromium.json"
  echo "run.sh: Chromium start-up without WebGL" >&2
  measure chromium-canvas python3 "$here/startup.py" chromium "$bin" --work "$work" \
    --no-webgl --out "$work/chromium-canvas.json"
fi

idle_args=()
for movie in probe blank; do
  file=blank
  [ "$movie" = probe ] && file=$bin/movies/probe.swf
  echo "run.sh: idle CPU of vorn, $movie movie" >&2
  measure "idle-vorn-$movie" python3 "$here/idle.py" vorn "$bin" "$file" --work "$work" \
    --out "$work/idle-vorn-$movie.json"
  if [ -n "$chromium_missing" ]; then
    printf '{"skipped": "%s"}\n' "$chromium_missing" >"$work/idle-chromium-$movie.json"
  else
    echo "run.sh: idle CPU of Chromium, $movie movie" >&2
    measure "idle-chromium-$movie" python3 "$here/idle.py" chromium "$bin" "$file" \
      --work "$work" --out "$work/idle-chromium-$movie.json"
  fi
  idle_args+=(--idle "$movie" "$work/idle-vorn-$movie.json" "$work/idle-chromium-$movie.json")
done

echo >&2
python3 "$here/report.py" "$work/flash.json" "$work/vorn.json" "$work/chromium.json" \
  "$work/chromium-canvas.json" --probe "$work/vorn-probe.json" "${idle_args[@]}" \
  --cpus "$(nproc)" --busy "$busiest"

host_failed=
echo
if [ -x "$bin/memory_movie_bench" ]; then
  echo "run.sh: memory_movie_bench" >&2
  sample_busy
  "$with_display" "$bin/memory_movie_bench" 2>"$work/memory_movie.log" || {
    echo "run.sh: memory_movie_bench failed; the end of its log:" >&2
    tail -n 20 "$work/memory_movie.log" >&2
    failed=1 host_failed=1
  }
else
  echo "memory_movie_bench: skipped, $build/bin/memory_movie_bench is not built"
fi

# The host's own work on fakes of its surroundings: no engine and no display. Their tables
# follow the ones above.
for name in dispatch_bench startup_bench pe_loader_bench content_provider_bench \
  wave_scaling_bench; do
  echo
  if [ ! -x "$bin/$name" ]; then
    echo "$name: skipped, $build/bin/$name is not built"
    continue
  fi
  echo "run.sh: $name" >&2
  "$bin/$name" || { echo "run.sh: $name failed" >&2; host_failed=1; }
done
[ -z "$host_failed" ]
