#!/usr/bin/env bash
# Runs a Windows program under Wine: the Windows build's emulator, through which CTest and
# gtest_discover_tests start its test programs (cmake/mingw-w64.cmake). Wine prints no debug
# output, and gets no display unless the test asks for one with VORN_WINE_DISPLAY=1.
# The Wine prefix is WINEPREFIX, which tools/test-windows.sh makes fresh for each test run;
# without it, a throw-away prefix is made for this one program (about 10 s more), so that no
# run leaves or reuses a prefix of its own.
#
#   tools/wine-run.sh PROGRAM.exe [arguments...]
set -euo pipefail
export WINEDEBUG=-all
[ "${VORN_WINE_DISPLAY:-0}" = 1 ] || unset DISPLAY WAYLAND_DISPLAY

if [ -n "${WINEPREFIX:-}" ]; then
  exec wine "$@"
fi
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vorn-wine.XXXXXX")
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineboot --init >/dev/null 2>&1
wine "$@"
