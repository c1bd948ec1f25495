#!/usr/bin/env bash
# The line decoder beside multimon-ng (-a CLIPFSK, -a DTMF), minimodem (--rx callerid) and
# spandsp's own receivers (bench-adsi) on recordings made by the line simulator
# (make-test-recording): the SNR and bit-rate grid for ETSI V.23, Bell 202 and DTMF, then one row
# for each class of line condition. Every cell gives the share of the calls sent that a decoder
# printed right, and the numbers it printed that were never sent ("wrong"). Then how fast each
# runs. Writes the tables as Markdown on stdout; bench/DECODER-RESULTS.md describes the method.
#
#   bench/decoder.sh [BUILD_DIR] [BURSTS]      (defaults: build/, 200; $JOBS rows at a time)
#   bench/decoder.sh --speed [BUILD_DIR]       our decoder's speed alone, as one table
#
# Needs the built callerid-decode, make-test-recording and bench-adsi, and the Debian packages
# minimodem, multimon-ng and sox (tools/debian-packages.txt); the decoder's own speed needs
# bench-decoder-speed (a build configured with -DCALLERID_BENCH=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
speed_only=
if [ "${1:-}" = --speed ]; then
    speed_only=1
    shift
fi
export build=${1:-$root/build}
export bursts=${2:-200}
jobs=${JOBS:-$(nproc)}

# The decoder alone on one core, its audio in memory: bursts back to back (the long recordings
# the speed rows below use) and an idle line, one hour of it.
decoder_speed() {
    local tool="$build/bench/bench-decoder-speed" work
    if [ ! -x "$tool" ]; then
        echo "(no $tool: configure the build with -DCALLERID_BENCH=ON for the decoder's own speed)"
        return
    fi
    work=$(mktemp -d)
    "$build/make-test-recording" --standard etsi --snr 10 --count 600 --seed 12 "$work/etsi.wav" >/dev/null
    "$build/make-test-recording" --standard bell --snr 10 --count 600 --seed 12 "$work/bell.wav" >/dev/null
    echo "| decoder alone, one core, audio in memory (best of 3) | M line-samples/s |"
    echo "|---|---|"
    echo "| one line, ETSI bursts back to back at 10 dB | $("$tool" "$work/etsi.wav" 2>/dev/null) |"
    echo "| one line, Bell 202 bursts back to back at 10 dB | $("$tool" "$work/bell.wav" 2>/dev/null) |"
    echo "| idle line: silence | $("$tool" --silence 3600 2>/dev/null) |"
    echo "| idle line: white line noise at -70 dBFS (-67 dBm0) | $("$tool" --noise -70 3600 2>/dev/null) |"
    rm -rf "$work"
}
if [ -n "$speed_only" ]; then
    [ -x "$build/make-test-recording" ] || { echo "missing $build/make-test-recording: build first" >&2; exit 1; }
    decoder_speed
    exit 0
fi
for tool in callerid-decode make-test-recording bench-adsi; do
    [ -x "$build/$tool" ] || { echo "missing $build/$tool: build first" >&2; exit 1; }
done
for tool in minimodem multimon-ng sox; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install $tool)" >&2; exit 1; }
done
export work
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each decoder prints the numbers it decoded, one a line.
ours() { "$build/callerid-decode" "$1" | cut -f5; }
spandsp() { "$build/bench-adsi" "$1" | cut -f3; }
multimon_fsk() { multimon-ng -q -r -t wav -a CLIPFSK "$1" 2>/dev/null | grep -o 'CID=[^ ]*' | cut -d= -f2 || true; }
# multimon-ng prints DTMF digits one by one; a number is the A field (or, where none came, the D
# field) up to the C that ends the message, the rule the DTMF caller-ID standard gives.
multimon_dtmf() {
    multimon-ng -q -r -t wav -a DTMF "$1" 2>/dev/null | sed -n 's/^DTMF: //p' | awk '
        /^[ABD]$/ { field = $0; value[field] = ""; next }
        /^C$/ { n = ("A" in value) ? value["A"] : value["D"]; if (n != "") print n; delete value; field = ""; next }
        field != "" { value[field] = value[field] $0 }' || true
}
# minimodem writes ten-digit numbers as 212-555-0147.
minimodem_fsk() { minimodem --rx callerid -q -f "$1" 2>/dev/null | sed -n 's/^Phone: *//p' | tr -d - || true; }

# cell EXPECTED DECODED: "97.5 %" or "97.5 % (2 wrong)": distinct numbers sent and decoded, as a
# share of the calls sent, and numbers printed that were never sent. A row that sends no valid
# call shows only its wrong numbers.
cell() {
    local sent right wrong
    sent=$(grep -c . "$1" || true)
    right=$(sort -u "$2" | comm -12 - "$1" | wc -l)
    wrong=$(sort "$2" | comm -23 - "$1" | grep -c . || true)
    if [ "$sent" -eq 0 ]; then
        echo "$wrong wrong"
        return
    fi
    local percent
    percent=$(awk -v r="$right" -v n="$sent" 'BEGIN { printf "%.1f %%", 100 * r / n }')
    if [ "$wrong" -gt 0 ]; then echo "$percent ($wrong wrong)"; else echo "$percent"; fi
}

# run_row "INDEX <tab> STANDARD <tab> CONDITION <tab> KIND <tab> ARGUMENTS": one table row into
# $work/INDEX.md. Ours, multimon-ng and spandsp read the row's recording at 8 kHz (or at the row's
# own rate, where its arguments give one); minimodem reads the same calls made at 48 kHz, where it
# does best.
run_row() {
    local index standard condition kind arguments args
    IFS=$'\t' read -r index standard condition kind arguments <<<"$1"
    read -ra args <<<"$arguments"
    local base="$work/$index" wav="$work/$index.wav" wide="$work/$index-48k.wav"
    "$build/make-test-recording" "${args[@]}" --count "$bursts" --seed 11 "$wav" | cut -f2 | sort -u >"$base.expected"
    case " $arguments " in
    *" --rate "*) wide=$wav ;;
    *) "$build/make-test-recording" "${args[@]}" --rate 48000 --count "$bursts" --seed 11 "$wide" >/dev/null ;;
    esac
    local row="| $standard | $condition |"
    ours "$wav" >"$base.decoded"
    row+=" $(cell "$base.expected" "$base.decoded") |"
    if [ "$kind" = dtmf ]; then multimon_dtmf "$wav"; else multimon_fsk "$wav"; fi >"$base.decoded"
    row+=" $(cell "$base.expected" "$base.decoded") |"
    if [ "$kind" = dtmf ]; then
        row+=" - |"
    else
        minimodem_fsk "$wide" >"$base.decoded"
        row+=" $(cell "$base.expected" "$base.decoded") |"
    fi
    spandsp "$wav" >"$base.decoded"
    row+=" $(cell "$base.expected" "$base.decoded") |"
    echo "$row" >"$base.md"
    rm -f "$wav" "$wide"
}
export -f run_row cell ours spandsp multimon_fsk multimon_dtmf minimodem_fsk

rate_label() { awk -v e="$1" 'BEGIN { if (e == 0) print "exact"; else printf "%+g %%", 100 * e }'; }

# STANDARD <tab> CONDITION <tab> KIND <tab> make-test-recording arguments
rows=()
for standard in etsi bell; do
    name=$([ $standard = etsi ] && echo "ETSI V.23" || echo "Bell 202")
    for error in 0 0.01 -0.01 0.03 -0.03; do
        for snr in 12 10 8 6; do
            rows+=("$name	$snr dB, bit rate $(rate_label $error)	fsk	--standard $standard --snr $snr --rate-error $error")
        done
    done
done
for snr in 12 10 8 6; do
    rows+=("DTMF	$snr dB	dtmf	--standard dtmf --snr $snr")
done
rows+=(
    "DTMF	D before C, no A field	dtmf	--case dtmf-d-first"
    "DTMF	-45 dBm0 a tone	dtmf	--case dtmf-weak"
    "DTMF	frequencies +1.5 %	dtmf	--case dtmf-deviation-high"
    "DTMF	frequencies -1.5 %	dtmf	--case dtmf-deviation-low"
    "DTMF	high group 4 dB up	dtmf	--case dtmf-twist-high"
    "DTMF	high group 6 dB down	dtmf	--case dtmf-twist-low"
    "Bell 202	landline at 44.1 kHz: carrier break after the seizure, message 1 % slower	fsk	--case bell-landline --rate 44100"
    "ETSI V.23	on-hook: line reversal, DT-AS, 80 marks	fsk	--case alert-onhook --marks 80"
    "ETSI V.23	on-hook: line reversal, DT-AS, 55 marks	fsk	--case alert-onhook --marks 55"
    "ETSI V.23	noise, then on-hook DT-AS, 80 marks	fsk	--case alert-onhook-noise --marks 80"
    "ETSI V.23	call waiting: speech, DT-AS, 80 marks	fsk	--case callwaiting-etsi --marks 80"
    "ETSI V.23	call waiting: speech, DT-AS, 55 marks	fsk	--case callwaiting-etsi --marks 55"
    "Bell 202	call waiting: speech, CAS, 80 marks	fsk	--case callwaiting-bell --marks 80"
    "Bell 202	call waiting: speech, CAS, 55 marks	fsk	--case callwaiting-bell --marks 55"
    "ETSI V.23	checksum holds, date does not exist	fsk	--case invalid-date"
    "ETSI V.23	two messages in one burst, 20 marks apart	fsk	--case two-messages"
    "ETSI V.23	one number bit flipped, checksum as sent (nothing to show)	fsk	--case bit-flip"
    "ETSI V.23	after a ring burst as the coupler passes it	fsk	--case after-ring"
    "ETSI V.23	16 kHz, 10 dB	fsk	--rate 16000 --snr 10"
    "Bell 202	48 kHz, 10 dB	fsk	--standard bell --rate 48000 --snr 10"
    "ETSI V.23	A-law, tilt -6 dB over 300-3400 Hz, 50 Hz hum at -30 dBm0, 12 dB	fsk	--g711 alaw --tilt -6 --hum -30 --snr 12"
    "Bell 202	mu-law, tilt -6 dB over 300-3400 Hz, 50 Hz hum at -30 dBm0, 12 dB	fsk	--standard bell --g711 mulaw --tilt -6 --hum -30 --snr 12"
    "ETSI V.23	impulse noise 5/s, DC offset, clipped 2 dB below the burst's peak	fsk	--impulses 5 --dc 0.02 --clip 0.14"
    "DTMF	A-law, tilt -6 dB over 300-3400 Hz, 50 Hz hum at -30 dBm0, 12 dB	dtmf	--standard dtmf --g711 alaw --tilt -6 --hum -30 --snr 12"
)
# shellcheck disable=SC2016 # $1 is the inner shell's
for i in "${!rows[@]}"; do
    printf '%03d\t%s\0' "$i" "${rows[$i]}"
done | xargs -0 -P "$jobs" -n 1 bash -c 'set -euo pipefail; run_row "$1"' _

echo "| standard | line | ours | multimon-ng | minimodem (48 kHz) | spandsp |"
echo "|---|---|---|---|---|---|"
cat "$work"/*.md

# Speed: samples a second over a long recording, the best of three runs, start-up included.
long="$work/long.wav"
"$build/make-test-recording" --standard etsi --snr 10 --count 600 --seed 12 "$long" >/dev/null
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
echo "| speed (samples/s, $(awk -v s="$samples" 'BEGIN { printf "%.0f", s / 8000 }') s of 8 kHz audio) | ours | multimon-ng | minimodem | spandsp |"
echo "|---|---|---|---|---|"
echo "| one line, ETSI at 10 dB | $(speed "$(seconds "$build/callerid-decode" "$long")") | $(speed "$(seconds multimon-ng -q -r -t wav -a CLIPFSK "$long")") | $(speed "$(seconds minimodem --rx callerid -q -f "$long")") | $(speed "$(seconds "$build/bench-adsi" "$long")") |"
echo
decoder_speed
