#!/usr/bin/env bash
# A device choice with no control behind it: creating the main window fails, the message names the
# choice on stderr, and the program exits with code 1 without waiting for anyone.
set -uo pipefail
program=$1
out=$(CALLERID_DEVICE=no-such-device QT_QPA_PLATFORM=offscreen timeout 20 "$program" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || { echo "FAIL: exit code $rc, expected 1"; exit 1; }
grep -q 'no-such-device' <<<"$out" || { echo "FAIL: message does not name the device: $out"; exit 1; }
echo "PASS: exit 1, message: $out"
