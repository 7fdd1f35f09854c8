#!/usr/bin/env bash
# Installs what building, running and testing vorn needs on Debian bookworm: the Debian
# packages that are missing, then the pinned engine with npm. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  qt6-speech-dev qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng
  pulseaudio pulseaudio-utils
  haxe
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth openbox xdotool x11-utils imagemagick fonts-dejavu-core
  libxrandr-dev xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  libxtst-dev libxss-dev libxcb1-dev dbus-daemon
  # Wayland: the client library the window-system choice asks the compositor with, and for
  # the tests a compositor with its X server and Qt's platform plugin for it.
  libwayland-dev weston qt6-wayland xwayland
  # The Windows build of the Flash hosting component and its tests under Wine.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386
  # The install's checks: the desktop entry and metainfo validators, CPack's package tools.
  desktop-file-utils appstream dpkg-dev
)
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  # 32-bit Wine (wine32:i386, for the 32-bit Windows build's tests) is one of Debian's i386
  # packages.
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The engine, exactly as the lock file pins it.
if ! cmp -s engine/package-lock.json engine/node_modules/.installed-lock.json 2>/dev/null; then
  (cd engine && npm ci --no-audit --no-fund && cp package-lock.json node_modules/.installed-lock.json)
fi
