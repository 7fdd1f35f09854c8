#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb with the openbox window manager.
# The screen size comes from VORN_TEST_SCREEN (default 1920x1080). Without Xvfb installed
# and with a DISPLAY already set, the command runs on that display instead.
set -u
screen=${VORN_TEST_SCREEN:-1920x1080}
if ! command -v Xvfb >/dev/null; then
  [ -n "${DISPLAY:-}" ] || { echo "with-display: Xvfb is not installed" >&2; exit 1; }
  exec "$@"
fi

# Starts Xvfb and openbox; false when either did not come up. A display number freed a moment
# ago by another test can still be in its server's shutdown, so the caller tries again.
start_display() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp +extension RANDR 3>"$fdfile" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
  display=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  [ "$display" != ":" ] || return 1
  export DISPLAY=$display
  wm=
  command -v openbox >/dev/null || return 0
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Wait until the window manager owns the screen, so the first window is managed.
  for _ in $(seq 100); do
    kill -0 $wm 2>/dev/null || return 1
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  return 1
}

wm=
xvfb=
for attempt in 1 2 3 4 5; do
  start_display && break
  kill $wm $xvfb 2>/dev/null
  wait 2>/dev/null
  [ $attempt -lt 5 ] || { echo "with-display: no display with a window manager" >&2; exit 1; }
  sleep 0.2
done

# In the background, so that a TERM reaches the trap at once and takes the display down too.
"$@" &
cmd=$!
trap 'kill $cmd $wm $xvfb 2>/dev/null; wait 2>/dev/null; exit 143' TERM INT
wait $cmd
status=$?
[ -n "$wm" ] && kill $wm 2>/dev/null
kill $xvfb 2>/dev/null
wait 2>/dev/null
exit $status
