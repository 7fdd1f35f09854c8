#!/usr/bin/env bash
# Builds the Windows build (cmake/windows-build.cmake: the Flash hosting component and its
# tests, made with mingw-w64) for x86-64 into build-win64 and for i686 into build-win32, and
# runs its tests under Wine in one fresh Wine prefix made for this run and removed after it, on
# a display of its own (tests/e2e/with-display.sh): the tests that make windows need one, and
# every Wine program of a prefix must see the same display, or none, since the prefix's desktop
# process keeps the display of the program that started it.
# tools/test.sh calls it; tools/install-deps.sh installs the compilers and Wine.
#
#   tools/test-windows.sh [ctest arguments...]     e.g. -R Win32Modules
# VORN_WIN64_BUILD_DIR and VORN_WIN32_BUILD_DIR change the build folders. Each folder keeps
# the output of its tests in ctest.log, whose last line tools/test.sh counts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ "${VORN_WINE_DISPLAY:-0}" != 1 ]; then
  VORN_WINE_DISPLAY=1 exec tests/e2e/with-display.sh "$root/tools/test-windows.sh" "$@"
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
dirs=("${VORN_WIN64_BUILD_DIR:-build-win64}" "${VORN_WIN32_BUILD_DIR:-build-win32}")
toolchains=(mingw-w64-x86_64 mingw-w64-i686)
for i in "${!dirs[@]}"; do
  rm -f "${dirs[i]}/ctest.log"
  cmake -S . -B "${dirs[i]}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    --toolchain "$root/cmake/${toolchains[i]}.cmake" "${launcher[@]}"
  cmake --build "${dirs[i]}"
done

# One prefix for both builds: made once (about 10 s with 32-bit support), then each program
# starts in well under a second.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vorn-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
echo "test-windows.sh: making the Wine prefix $WINEPREFIX" >&2
unset WAYLAND_DISPLAY
wineboot --init >/dev/null 2>&1
# A program that crashes is reported on its output, never in a dialog that waits for a click.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

status=0
for dir in "${dirs[@]}"; do
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@") |
    tee "$dir/ctest.log" || status=1
done
exit $status
