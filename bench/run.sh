#!/usr/bin/env bash
# Builds the program and the benchmark programs (Release, into build-bench/ or $BENCH_BUILD_DIR)
# and prints the speed table: each figure measured now, beside its goal.
#   - start-up to the first painted frame of the main window (demo device), against a Qt window
#     with a menu bar, text, a status bar and a tray icon, and against a bare Qt window: rounds of
#     the three started one after another, the ratio being the median of the rounds' ratios;
#   - resident memory at that frame, against the window with the menu bar;
#   - the line decoder's speed (bench/decoder.sh --speed);
#   - the live demo's CPU, as % of one core, over BENCH_IDLE_SECONDS (default 60) from /proc.
# Then, unless the argument --speed-table-only is given, the call log handler's throughput, the
# decoder against its peers (bench/decoder.sh) and the call history's listing (bench/history.sh),
# each its own table.
#
# BENCH_RUNS (default 20) sets the rounds (and hyperfine's runs). BENCH_BASELINE=DIR, a build
# directory of another checkout built the same way, adds its program to every round and to the
# demo's CPU, as a column "baseline": a change measured before and after in one run, under the
# same load.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
baseline=${BENCH_BASELINE:-}
idle_seconds=${BENCH_IDLE_SECONDS:-60}
runs=${BENCH_RUNS:-20}
calls=${BENCH_CALLS:-100000}
speed_table_only=false
[ "${1:-}" = --speed-table-only ] && speed_table_only=true

# The measuring tools are needed here only, not by the build or the tests.
install_bench_tools() {
    local missing=() pkg
    for pkg in hyperfine; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

"$root/tools/install-packages.sh" >&2
install_bench_tools
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALLERID_BENCH=ON >/dev/null
cmake --build "$build" --parallel 6 --target callerid-test \
    callerid-decode make-test-recording bench-adsi callerid-history bench-minimal-window \
    bench-comparison-window bench-startup bench-handler bench-history-fill bench-decoder-speed >&2
if [ -n "$baseline" ]; then
    for file in callerid-test bench/bench-startup; do
        [ -x "$baseline/$file" ] || { echo "BENCH_BASELINE: no $baseline/$file" >&2; exit 1; }
    done
fi

work=$(mktemp -d)
# The demo device, for the program; the yardsticks take no device.
export CALLERID_DEVICE=demo
# A private X display with icewm, as the black-box checks use, and a data folder of its own for
# the demo's calls; stopped on exit.
source "$root/tests/blackbox/xsession.sh"
start_xsession
trap 'stop_xsession; rm -rf "$work"' EXIT
# The black-box checks switch Qt's accessibility on for their reader; a desktop without a screen
# reader has it off, and so is every program measured here.
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON

# The commands of a round, by name; each ends at its first painted frame (bench/FirstPaintExit.h).
names=(program comparison bare)
declare -A command=(
    [program]=$build/bench/bench-startup
    [comparison]=$build/bench/bench-comparison-window
    [bare]=$build/bench/bench-minimal-window
)
if [ -n "$baseline" ]; then
    names+=(baseline)
    command[baseline]=$baseline/bench/bench-startup
fi

# start_once NAME: one start-up; appends "seconds rss_kib" to $work/NAME.runs. The clock is the
# shell's own, read without a process of its own, around the same timeout wrapper for every command.
start_once() {
    local name=$1 before after rss
    before=$EPOCHREALTIME
    timeout 30 "${command[$name]}" >/dev/null 2>"$work/$name.err" || true
    after=$EPOCHREALTIME
    rss=$(awk '/^first-paint-rss-kib:/ { print $2 }' "$work/$name.err")
    [ -n "$rss" ] || { echo "$name did not reach its first painted frame:" >&2; cat "$work/$name.err" >&2; exit 1; }
    echo "$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.6f", b - a }') $rss" >>"$work/$name.runs"
}

# Rounds: every command once a round, the order turned each round, so that a moment's load falls
# on all of them; three rounds first to warm the caches, not counted.
echo "Start-up: $runs rounds of ${names[*]} ..." >&2
for round in $(seq -3 "$runs"); do
    for i in "${!names[@]}"; do
        start_once "${names[$(((i + round + 3) % ${#names[@]}))]}"
    done
    if [ "$round" -eq 0 ]; then
        for name in "${names[@]}"; do rm "$work/$name.runs"; done
    fi
done

# median FILE COLUMN
median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# round_ratio NAME OTHER COLUMN: the median, over the rounds, of NAME's figure over OTHER's.
round_ratio() {
    paste -d' ' <(cut -d' ' -f"$3" "$work/$1.runs") <(cut -d' ' -f"$3" "$work/$2.runs") |
        awk '{ print $1 / $2 }' >"$work/ratio"
    median "$work/ratio" 1
}
ms() { awk -v s="$1" 'BEGIN { printf "%.0f ms", s * 1000 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
ratio_text() { awk -v r="$1" 'BEGIN { printf "%.2f×", r }'; }

# The figures of one program (program or baseline) against the yardsticks.
startup_figures() {
    local name=$1
    start_comparison[$name]="$(ratio_text "$(round_ratio "$name" comparison 1)") ($(ms "$(median "$work/$name.runs" 1)") against $(ms "$(median "$work/comparison.runs" 1)"))"
    start_bare[$name]="$(ratio_text "$(round_ratio "$name" bare 1)") ($(ms "$(median "$work/$name.runs" 1)") against $(ms "$(median "$work/bare.runs" 1)"))"
    memory_comparison[$name]="$(ratio_text "$(round_ratio "$name" comparison 2)") ($(mib "$(median "$work/$name.runs" 2)") against $(mib "$(median "$work/comparison.runs" 2)"))"
}
declare -A start_comparison start_bare memory_comparison
startup_figures program
[ -n "$baseline" ] && startup_figures baseline

# cpu_sample PID SECONDS: CPU as % of one core over the interval, and the mean resident MiB.
cpu_sample() {
    local pid=$1 seconds=$2 hz start end rss_sum=0 rss i
    hz=$(getconf CLK_TCK)
    start=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    for i in $(seq "$seconds"); do
        sleep 1
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
        rss_sum=$((rss_sum + rss))
    done
    end=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" -v sum="$rss_sum" \
        'BEGIN { printf "%.2f %.1f\n", 100 * t / hz / s, sum / s / 1024 }'
}

# The real program with the demo device (and the baseline's beside it), each in a window of its
# own, sampled side by side after 2 s of settling.
echo "The live demo over ${idle_seconds} s ..." >&2
demo_names=(program)
declare -A demo_pid demo_cpu demo_rss
"$build/callerid-test" >"$work/program.log" 2>&1 &
demo_pid[program]=$!
if [ -n "$baseline" ]; then
    demo_names+=(baseline)
    XDG_DATA_HOME=$work/baseline-data "$baseline/callerid-test" >"$work/baseline.log" 2>&1 &
    demo_pid[baseline]=$!
fi
trap 'for pid in "${demo_pid[@]}"; do stop_process "$pid"; done; stop_xsession; rm -rf "$work"' EXIT
wait_for 100 sh -c "[ \$(xdotool search --name '^Cihaz Test\$' | wc -l) -ge ${#demo_names[@]} ]" ||
    { echo "the program's window did not appear" >&2; exit 1; }
sleep 2
samplers=()
for name in "${demo_names[@]}"; do
    cpu_sample "${demo_pid[$name]}" "$idle_seconds" >"$work/$name.cpu" &
    samplers+=($!)
done
wait "${samplers[@]}"
for name in "${demo_names[@]}"; do
    read -r cpu rss <"$work/$name.cpu"
    demo_cpu[$name]="$cpu % of a core"
    demo_rss[$name]="$rss MiB"
    stop_process "${demo_pid[$name]}"
done

# The decoder's own speed (bench/decoder.sh --speed): its table follows the main one, and its rows
# fill the main table's decoder cells.
bash "$root/bench/decoder.sh" --speed "$build" >"$work/decoder-speed.md"
decoder_figure() { awk -F' [|] ' -v row="$1" 'index($1, row) { sub(/ [|]$/, "", $2); print $2 }' "$work/decoder-speed.md"; }
decoder_bursts="$(decoder_figure 'ETSI bursts') M (ETSI), $(decoder_figure 'Bell 202 bursts') M (Bell 202)"
decoder_idle="$(decoder_figure 'silence') M (silence), $(decoder_figure 'line noise') M (line noise at -67 dBm0)"

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
load=$(cut -d' ' -f1-3 /proc/loadavg)
qt=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)
baseline_head=
baseline_rule=
cell() { [ -n "$baseline" ] && printf ' %s |' "$1"; true; }
if [ -n "$baseline" ]; then
    baseline_head=" baseline |"
    baseline_rule="---|"
fi
cat <<EOF
Measured $(date -u +%Y-%m-%d) on $cpu ($(nproc) cores, load average $load at the end), Qt $qt,
Xvfb with icewm, Release build; start-up and memory from $runs rounds, the live demo over $idle_seconds s.

| figure |$baseline_head now | goal |
|---|$baseline_rule---|---|
| start-up to the first painted main window (demo device), against a Qt window with a menu bar, text, a status bar and a tray icon |$(cell "${start_comparison[baseline]:-}") ${start_comparison[program]} | ≤ 1.2× |
| the same against a bare Qt window |$(cell "${start_bare[baseline]:-}") ${start_bare[program]} | ≤ 1.6× |
| resident memory at start, against the window with menu and text |$(cell "${memory_comparison[baseline]:-}") ${memory_comparison[program]} | ≤ 1.15× |
| decoder, one core, bursts back to back |$(cell –) $decoder_bursts | ≥ 100 M line-samples/s (12,500×), every receiver running |
| decoder on an idle line (silence and line noise) |$(cell –) $decoder_idle | ≥ 1,000 M line-samples/s |
| the live demo (four lines decoded in real time) |$(cell "${demo_cpu[baseline]:-}") ${demo_cpu[program]} | ≤ 0.4 % |
| resident memory of the live demo, mean |$(cell "${demo_rss[baseline]:-}") ${demo_rss[program]} | – |
EOF
echo
cat "$work/decoder-speed.md"
$speed_table_only && exit 0

echo "Handler throughput ($calls calls per run) ..." >&2
hyperfine --style none --warmup 2 --runs "$runs" --export-csv "$work/handler.csv" \
    --command-name none "env QT_QPA_PLATFORM=offscreen ${build}/bench/bench-handler 0" \
    --command-name calls "env QT_QPA_PLATFORM=offscreen ${build}/bench/bench-handler $calls" >&2
# hyperfine CSV: command,mean,stddev,median,user,system,min,max (seconds).
handler_base=$(awk -F, 'NR == 2 { print $4 }' "$work/handler.csv")
handler_median=$(awk -F, 'NR == 3 { print $4 }' "$work/handler.csv")
echo
echo "| call log handler, tone and balloon silent (runs of $calls calls against runs of none, hyperfine) | calls/s |"
echo "|---|---|"
echo "| median | $(awk -v n="$calls" -v a="$handler_median" -v b="$handler_base" 'BEGIN { printf "%.0f", n / (a - b) }') |"
echo
echo "Decoding the line-audio recordings ..." >&2
bash "$root/bench/decoder.sh" "$build"
echo
echo "Listing the call history ..." >&2
bash "$root/bench/history.sh" "$build"
