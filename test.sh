#!/usr/bin/env bash
# Builds everything and runs every test. Arguments go to cmake's configure step, $BUILD_DIR picks
# the build directory (build/ by default).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/build.sh" "$@"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)"
