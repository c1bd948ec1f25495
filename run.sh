#!/usr/bin/env bash
# Builds the program and starts it with the built-in demo device.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/build.sh"
CALLERID_DEVICE=${CALLERID_DEVICE:-demo} exec "${BUILD_DIR:-$root/build}/callerid-test"
