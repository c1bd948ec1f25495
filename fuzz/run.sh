#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR for SECONDS each (default 20), starting from the corpus in
# fuzz/corpus/<target>/. What a run adds to the corpus and any crashing input stay in
# BUILD_DIR/fuzz-runs/<target>/; the script fails at the first target that finds something.
# The runs start from a fixed seed (FUZZ_SEED, 1 unless set), so that a run repeats the one
# before it on the same machine; FUZZ_SEED=0 lets libFuzzer pick a new one each time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-20}
export LSAN_OPTIONS="suppressions=$here/../tests/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# Qt's offscreen platform has no tray, and every new main window says so through this category.
export QT_LOGGING_RULES=qt.core.qobject.connect.warning=false
export XDG_RUNTIME_DIR=$build/xdg-runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

for seeds in "$here"/corpus/*/; do
    target=$(basename "$seeds")
    work=$build/fuzz-runs/$target
    mkdir -p "$work/corpus" "$work/artifacts"
    echo "== $target: ${seconds}s"
    # New inputs go to the first directory, so the repository's corpus stays as it is.
    "$build/fuzz/$target" "$work/corpus" "$seeds" -max_total_time="$seconds" -seed="${FUZZ_SEED:-1}" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/log.txt" 2>&1 || {
        tail -n 60 "$work/log.txt"
        echo "FAIL: $target found a problem; the input is in $work/artifacts/" >&2
        exit 1
    }
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$work/log.txt" || true
done
