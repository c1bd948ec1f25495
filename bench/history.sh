#!/usr/bin/env bash
# bench/history.sh BUILD_DIR: fills a call history with BENCH_HISTORY_CALLS calls (default a
# million) through the program's own store, then times callerid-history listing them in each
# form, and narrowed, into /dev/null (hyperfine, BENCH_RUNS runs, default 10). Prints a markdown
# table of the medians.
set -euo pipefail
build=${1:?usage: bench/history.sh BUILD_DIR}
calls=${BENCH_HISTORY_CALLS:-1000000}
runs=${BENCH_RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/history.sqlite
list="$build/callerid-history --database $file"

echo "Filling a history of $calls calls ..." >&2
"$build/bench/bench-history-fill" "$file" "$calls"
hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$work/history.csv" \
    --command-name table "$list >/dev/null" \
    --command-name csv "$list --csv >/dev/null" \
    --command-name json "$list --json >/dev/null" \
    --command-name narrowed "$list --line 2 --number 555 --since 2000-01-01 >/dev/null" \
    --command-name newest "$list --limit 100 >/dev/null" >&2

# hyperfine CSV: command,mean,stddev,median,user,system,min,max (seconds).
row() {
    awk -F, -v row="$1" 'NR == row + 1 { printf "%.0f ms (min %.0f ms)", $4 * 1000, $7 * 1000 }' \
        "$work/history.csv"
}
size=$(du -m "$file" | cut -f1)
cat <<EOT
| callerid-history on $calls calls ($size MiB), into /dev/null (median of $runs runs, hyperfine) | time |
|---|---|
| table (aligned columns) | $(row 1) |
| \`--csv\` | $(row 2) |
| \`--json\` | $(row 3) |
| \`--line 2 --number 555 --since 2000-01-01\` (a quarter of the calls) | $(row 4) |
| \`--limit 100\` | $(row 5) |
EOT
