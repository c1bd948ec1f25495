#!/usr/bin/env bash
# Installs missing packages, then configures and builds into build/ (or $BUILD_DIR). Arguments go
# to cmake's configure step (for example -DCALLERID_SANITIZE=ON); $BUILD_TYPE picks the build type
# and $BUILD_TARGET builds one target instead of all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-packages.sh"
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" --parallel ${BUILD_TARGET:+--target "$BUILD_TARGET"}
