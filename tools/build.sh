#!/usr/bin/env bash
# Configures and builds vorn into build/ (or $VORN_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VORN_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build"
