#!/usr/bin/env bash
# Installs what is missing, builds, and starts vorn on the demo game Lanterns (build/bin/data).
# Arguments go to vorn.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
build=${VORN_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting vorn on a virtual one (Xvfb)." >&2
  exec tests/e2e/with-display.sh "$build/bin/vorn" "$@"
fi
exec "$build/bin/vorn" "$@"
