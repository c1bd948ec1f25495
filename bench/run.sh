#!/usr/bin/env bash
# Builds the program and the benchmark programs (Release, into build-bench/ or $BENCH_BUILD_DIR)
# and prints a markdown table of whole-process figures:
#   - start-up to the first shown main window, against a minimal Qt window (hyperfine);
#   - peak resident memory of one start-up (/usr/bin/time -v);
#   - idle CPU and resident memory with the demo device over BENCH_IDLE_SECONDS (default 60),
#     sampled from /proc, against the minimal window left open;
#   - the call log handler's throughput with the tone and the balloon silent (hyperfine, runs of
#     BENCH_CALLS calls against runs of none);
#   - the line-audio decoder against its peers: bench/decoder.sh, run on this build, prints its own
#     markdown table.
# BENCH_RUNS (default 20) sets hyperfine's runs per command; its figures are medians, which a busy
# machine disturbs least.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
idle_seconds=${BENCH_IDLE_SECONDS:-60}
runs=${BENCH_RUNS:-20}
calls=${BENCH_CALLS:-100000}

# The measuring tools are needed here only, not by the build or the tests.
install_bench_tools() {
    local missing=() pkg
    for pkg in time hyperfine; do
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
cmake --build "$build" --parallel --target callerid-test \
    callerid-decode make-test-recording bench-adsi bench-minimal-window bench-startup bench-handler >&2

program=$build/callerid-test
minimal=$build/bench/bench-minimal-window
startup=$build/bench/bench-startup
handler=$build/bench/bench-handler
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A private X display with icewm, as the black-box checks use; stopped on exit.
source "$root/tests/blackbox/xsession.sh"
start_xsession
minimal_pid=
trap 'stop_xsession; [ -n "$minimal_pid" ] && kill "$minimal_pid" 2>/dev/null; rm -rf "$work"' EXIT

# hyperfine CSV: command,mean,stddev,median,user,system,min,max (seconds).
csv_field() { awk -F, -v row="$2" -v col="$3" 'NR == row + 1 { print $col }' "$1"; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "–" }'; }

echo "Start-up ($runs runs each) ..." >&2
hyperfine --style none --warmup 3 --runs "$runs" --export-csv "$work/startup.csv" \
    --command-name program "env CALLERID_DEVICE=demo $startup" \
    --command-name minimal "$minimal" >&2
startup_median=$(csv_field "$work/startup.csv" 1 4)
startup_min=$(csv_field "$work/startup.csv" 1 7)
minimal_median=$(csv_field "$work/startup.csv" 2 4)
minimal_min=$(csv_field "$work/startup.csv" 2 7)

# Peak resident set of one run, in MiB, from GNU time's report.
peak_rss() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident set size/ { printf "%.1f", $6 / 1024 }'
}
startup_rss=$(peak_rss env CALLERID_DEVICE=demo "$startup")
minimal_rss=$(peak_rss "$minimal")

# idle_sample PID SECONDS: CPU as % of one core over the interval, mean and peak resident MiB.
idle_sample() {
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
        -v hwm="$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")" \
        'BEGIN { printf "%.2f %.1f %.1f\n", 100 * t / hz / s, sum / s / 1024, hwm / 1024 }'
}

echo "Idle over ${idle_seconds} s (the program with the demo device beside the minimal window) ..." >&2
CALLERID_DEVICE=demo "$program" >"$work/program.log" 2>&1 &
APP_PID=$!
"$minimal" --stay >"$work/minimal.log" 2>&1 &
minimal_pid=$!
wait_for 100 xdotool search --name '^Cihaz Test$' || { echo "the program's window did not appear" >&2; exit 1; }
wait_for 100 xdotool search --name '^Minimal window$' || { echo "the minimal window did not appear" >&2; exit 1; }
sleep 2 # past the start-up, into the steady state
idle_sample "$minimal_pid" "$idle_seconds" >"$work/minimal.idle" &
sampler=$!
read -r program_cpu program_rss program_hwm < <(idle_sample "$APP_PID" "$idle_seconds")
wait "$sampler"
read -r minimal_cpu minimal_rss_idle minimal_hwm <"$work/minimal.idle"
kill "$APP_PID" "$minimal_pid"
wait "$APP_PID" "$minimal_pid" 2>/dev/null || true
APP_PID=
minimal_pid=

echo "Handler throughput ($calls calls per run) ..." >&2
hyperfine --style none --warmup 2 --runs "$runs" --export-csv "$work/handler.csv" \
    --command-name none "env QT_QPA_PLATFORM=offscreen $handler 0" \
    --command-name calls "env QT_QPA_PLATFORM=offscreen $handler $calls" >&2
handler_base=$(csv_field "$work/handler.csv" 1 4)
handler_median=$(csv_field "$work/handler.csv" 2 4)
calls_per_second=$(awk -v n="$calls" -v a="$handler_median" -v b="$handler_base" 'BEGIN { printf "%.0f", n / (a - b) }')

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
load=$(cut -d' ' -f1-3 /proc/loadavg)
qt=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)
cat <<EOF
Measured $(date -u +%Y-%m-%d) on $cpu ($(nproc) cores, load average $load at the end), Qt $qt,
Xvfb with icewm, Release build.

| measure | Caller ID Test | minimal Qt window | ratio |
|---|---|---|---|
| start-up to the first shown main window (median, min, of $runs runs, hyperfine) | $(ms "$startup_median") (min $(ms "$startup_min")) | $(ms "$minimal_median") (min $(ms "$minimal_min")) | $(ratio "$startup_median" "$minimal_median") |
| peak resident memory of that start-up (/usr/bin/time -v) | $startup_rss MiB | $minimal_rss MiB | $(ratio "$startup_rss" "$minimal_rss") |
| idle CPU over $idle_seconds s, demo device (% of one core, /proc) | $program_cpu % | $minimal_cpu % | – |
| resident memory over $idle_seconds s: mean (peak) | $program_rss MiB ($program_hwm) | $minimal_rss_idle MiB ($minimal_hwm) | $(ratio "$program_rss" "$minimal_rss_idle") |
| call log handler, tone and balloon silent (runs of $calls calls against runs of none, hyperfine) | $calls_per_second calls/s | – | – |
EOF
echo
echo "Decoding the line-audio recordings ..." >&2
bash "$root/bench/decoder.sh" "$build"
