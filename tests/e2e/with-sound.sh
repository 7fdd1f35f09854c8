#!/usr/bin/env bash
# Runs a command with a sound server of its own: PulseAudio whose only, default sink is a null
# sink, so whatever is played can be recorded from "@DEFAULT_MONITOR@" and nobody hears it.
# The server, and a speech-dispatcher the command may spawn, live in a fresh runtime folder and
# home that are removed afterwards, so nothing of the machine's own sound or speech is touched.
set -u
command -v pulseaudio >/dev/null || { echo "with-sound: pulseaudio is not installed" >&2; exit 1; }

root=$(mktemp -d)
mkdir -m 700 "$root/run"
mkdir "$root/home"
export XDG_RUNTIME_DIR=$root/run HOME=$root/home
export XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE SPEECHD_ADDRESS DBUS_SESSION_BUS_ADDRESS

# -n: no default script, only the two modules named here; run in the foreground so the id
# below is the server's own.
pulseaudio --daemonize=no --system=false -n --exit-idle-time=-1 --disallow-exit \
  --log-target=stderr --log-level=error \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=vorn_null rate=22050 channels=1" 2>"$root/pulse.log" &
pulse=$!

speechd_pidfile=$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid
cleanup() {
  # speech-dispatcher exits by itself a little after its last client, unless it hangs on a
  # device; it is ours only through the pid file in our runtime folder.
  if [ -s "$speechd_pidfile" ]; then
    speechd=$(cat "$speechd_pidfile")
    kill "$speechd" 2>/dev/null
    for _ in $(seq 40); do kill -0 "$speechd" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$speechd" 2>/dev/null
  fi
  kill "$pulse" 2>/dev/null
  wait "$pulse" 2>/dev/null
  rm -rf "$root"
}

for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
if ! pactl info >/dev/null 2>&1; then
  echo "with-sound: PulseAudio did not start:" >&2
  cat "$root/pulse.log" >&2
  cleanup
  exit 1
fi

# In the background, so that a TERM reaches the trap at once and takes the servers down too.
"$@" &
cmd=$!
trap 'kill $cmd 2>/dev/null; wait $cmd 2>/dev/null; cleanup; exit 143' TERM INT
wait $cmd
status=$?
cleanup
exit $status
