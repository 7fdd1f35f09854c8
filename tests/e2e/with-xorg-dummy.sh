#!/usr/bin/env bash
# Runs a command on a real X server of its own: Xorg with the dummy video driver, whose one
# connected output offers the usual monitor modes and lets XRandR switch between them (Xvfb
# has a single fixed mode), with the openbox window manager. The output starts at
# VORN_TEST_SCREEN (default 1920x1080), which must be one of the modes below.
#
# Xorg must be allowed to read a configuration file from any folder: run as root (as CI and
# the containers do), or with an Xorg that honours -config for the user.
set -u
screen=${VORN_TEST_SCREEN:-1920x1080}
modes="1920x1080 1366x768 1360x768 1280x1024 1024x768 800x600"
case " $modes " in
  *" $screen "*) ;;
  *) echo "with-xorg-dummy: $screen is not one of: $modes" >&2; exit 1 ;;
esac
xorg=$(command -v Xorg || echo /usr/lib/xorg/Xorg)
[ -x "$xorg" ] || { echo "with-xorg-dummy: Xorg is not installed (xserver-xorg-core)" >&2; exit 1; }
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
  { echo "with-xorg-dummy: the dummy driver is not installed (xserver-xorg-video-dummy)" >&2; exit 1; }

dir=$(mktemp -d)
mkdir "$dir/conf.d"  # empty: the machine's own snippets stay out
# The wanted start mode goes first: the server starts the output in the first mode listed.
ordered="\"$screen\""
for m in $modes; do [ "$m" = "$screen" ] || ordered="$ordered \"$m\""; done
cat >"$dir/xorg.conf" <<EOF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
  Option "DontZap" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1366x768" 85.50 1366 1436 1579 1792 768 771 774 798 +hsync +vsync
  Modeline "1360x768" 85.50 1360 1424 1536 1792 768 771 777 795 +hsync +vsync
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1920 1080
    Modes $ordered
  EndSubSection
EndSection
EOF

# -sharevts: the server takes no virtual terminal of its own, so a desktop running on the
# machine keeps its console.
fdfile="$dir/display"
"$xorg" -displayfd 3 -noreset -nolisten tcp -sharevts -novtswitch -config "$dir/xorg.conf" \
  -configdir "$dir/conf.d" -logfile "$dir/xorg.log" 3>"$fdfile" >/dev/null 2>&1 &
xorg_pid=$!
for _ in $(seq 200); do
  [ -s "$fdfile" ] && break
  kill -0 $xorg_pid 2>/dev/null || break
  sleep 0.05
done
display=":$(head -n1 "$fdfile" 2>/dev/null)"
if [ "$display" = ":" ]; then
  echo "with-xorg-dummy: Xorg did not start; its log:" >&2
  tail -n 30 "$dir/xorg.log" >&2 2>/dev/null
  kill $xorg_pid 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
export DISPLAY=$display

wm=
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Wait until the window manager owns the screen, so the first window is managed.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi

cleanup() {
  [ -n "$wm" ] && kill $wm 2>/dev/null
  kill $xorg_pid 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}

# In the background, so that a TERM reaches the trap at once and takes the server down too.
"$@" &
cmd=$!
trap 'kill $cmd 2>/dev/null; cleanup; exit 143' TERM INT
wait $cmd
status=$?
cleanup
exit $status
