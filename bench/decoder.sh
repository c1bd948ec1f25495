#!/usr/bin/env bash
# The line decoder beside minimodem (--rx callerid) and multimon-ng (-a CLIPFSK) on the same
# generated recordings: how many caller identifications each decodes, and how many wrong ones it
# reports, at SNR 12, 10, 8 and 6 dB (white noise over 0 to 4 kHz against the bursts' RMS) with
# the sender's bit rate exact, 3 % fast and 3 % slow; then how fast each runs. Writes the table
# as Markdown on stdout.
#
#   bench/decoder.sh [BUILD_DIR] [BURSTS]      (defaults: build/, 200)
#
# Needs the built callerid-decode and make-demo-recording, and the Debian packages minimodem,
# multimon-ng and sox (tools/debian-packages.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bursts=${2:-200}
decode="$build/callerid-decode"
generate="$build/make-demo-recording"
for tool in "$decode" "$generate"; do
    [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
done
for tool in minimodem multimon-ng sox; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install $tool)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ours() { "$decode" "$1" | cut -f5; }
multimon() { multimon-ng -q -t wav -a CLIPFSK "$1" 2>/dev/null | grep -o 'CID=[^ ]*' | cut -d= -f2 || true; }
minimodem_() { minimodem --rx callerid -q -f "$1" 2>/dev/null | sed -n 's/^Phone: *//p' || true; }

# score EXPECTED DECODED: "right wrong": distinct numbers decoded right, numbers reported wrong.
score() {
    local right wrong
    right=$(sort -u "$2" | comm -12 - "$1" | wc -l)
    wrong=$(sort "$2" | comm -23 - "$1" | grep -c . || true)
    echo "$right $wrong"
}

cell() { # cell RIGHT WRONG: "97.5 %" or "97.5 % (2 wrong)"
    local percent
    percent=$(awk -v r="$1" -v n="$bursts" 'BEGIN { printf "%.1f %%", 100 * r / n }')
    if [ "$2" -gt 0 ]; then echo "$percent ($2 wrong)"; else echo "$percent"; fi
}

echo "| standard | SNR | bit rate | ours | multimon-ng | minimodem |"
echo "|---|---|---|---|---|---|"
for standard in etsi bell; do
    for error in 0 0.03 -0.03; do
        for snr in 12 10 8 6; do
            wav="$work/$standard-$snr-$error.wav"
            "$generate" --test --standard "$standard" --snr "$snr" --rate-error "$error" \
                --count "$bursts" --seed 11 "$wav" | cut -f2 | sort -u >"$work/expected"
            row="| $([ $standard = etsi ] && echo "ETSI V.23" || echo "Bell 202") | $snr dB |"
            row+=" $(awk -v e="$error" 'BEGIN { if (e == 0) print "exact"; else printf "%+g %%", 100 * e }') |"
            for decoder in ours multimon minimodem_; do
                $decoder "$wav" >"$work/decoded"
                row+=" $(cell $(score "$work/expected" "$work/decoded")) |"
            done
            echo "$row"
        done
    done
done

# Speed: samples a second over a long recording, the best of three runs, start-up included.
long="$work/long.wav"
"$generate" --test --standard etsi --snr 10 --count 600 --seed 12 "$long" >/dev/null
samples=$(soxi -s "$long")
seconds() {
    local best=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        best=$(awk -v b="$best" -v s="$start" -v e="$end" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
    done
    echo "$best"
}
speed() { awk -v s="$samples" -v t="$1" 'BEGIN { printf "%.1f M", s / t / 1e6 }'; }
echo
echo "| speed (samples/s, $(awk -v s="$samples" 'BEGIN { printf "%.0f", s / 8000 }') s of 8 kHz audio) | ours | multimon-ng | minimodem |"
echo "|---|---|---|---|"
echo "| one line, ETSI at 10 dB | $(speed "$(seconds "$decode" "$long")") | $(speed "$(seconds multimon-ng -q -t wav -a CLIPFSK "$long")") | $(speed "$(seconds minimodem --rx callerid -q -f "$long")") |"
