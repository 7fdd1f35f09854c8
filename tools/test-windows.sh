#!/usr/bin/env bash
# Builds the Windows build (cmake/windows-build.cmake: the Flash hosting component and its
# tests, made with mingw-w64) for x86-64 into build-win64 and for i686 into build-win32, and
# runs its tests under Wine in one fresh Wine prefix made for this run and removed after it.
# tools/test.sh calls it; tools/install-deps.sh installs the compilers and Wine.
#
#   tools/test-windows.sh [ctest arguments...]     e.g. -R Win32Modules
# VORN_WIN64_BUILD_DIR and VORN_WIN32_BUILD_DIR change the build folders. Each folder keeps
# the output of its tests in ctest.log, whose last line tools/test.sh counts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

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
(unset DISPLAY WAYLAND_DISPLAY && wineboot --init >/dev/null 2>&1)

status=0
for dir in "${dirs[@]}"; do
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@") |
    tee "$dir/ctest.log" || status=1
done
exit $status
