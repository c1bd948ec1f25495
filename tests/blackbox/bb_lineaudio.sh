#!/usr/bin/env bash
# Line audio end to end: the demonstration recording decodes to its ten calls, and the
# program on a real X display with wav: of a generated three-line recording logs each call in
# the grid with its line, number and time (see lineaudio-calls.png), then ends with exit code 0.
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
build=$(dirname "$program")
source "$here/xsession.sh"
mkdir -p "$shots"

# The demonstration recording, as the demo device composes it for a pass that starts at 09:30,
# decoded as fast as it goes: line, standard, number, date and time.
demo="$shots/demo.wav"
"$build/make-demo-recording" --start 2026-03-15T09:30:00 "$demo" || fail "no demonstration recording"
expected=$(cat <<'CALLS'
1	ETSI-FSK	02125550101	15.03 09:30
2	ETSI-FSK	Numara gizli	15.03 09:30
3	Bell202	2125550147	15.03 09:30
4	DTMF	05321234567	-
1	ETSI-FSK	05329876543	15.03 09:30
2	ETSI-FSK	Numara alınamadı	15.03 09:30
3	ETSI-FSK	02165554433	15.03 09:30
4	Bell202	2125550199	15.03 09:30
2	ETSI-FSK	03125556677	15.03 09:31
1	ETSI-FSK	05551234567	15.03 09:31
CALLS
)
decoded=$("$build/callerid-decode" "$demo" |
    awk -F'\t' '{ d = $6; if (d != "-") d = substr(d, 1, 5) substr(d, 11); print $2 "\t" $4 "\t" $5 "\t" d }') ||
    fail "callerid-decode could not read the demonstration recording"
[ "$decoded" = "$expected" ] || fail "the demonstration recording decoded to:
$decoded"

recording="$shots/lineaudio-calls.wav"
"$build/make-test-recording" --count 3 --lines 3 --seed 7 "$recording" >"$shots/lineaudio-calls.txt"

start_xsession
CALLERID_DEVICE="wav:$recording" "$program" >"$shots/lineaudio.log" 2>&1 &
APP_PID=$!
# Replayed at real pace, the three calls come within the recording's first two seconds.
screen_state wait --timeout 20 count=3 "model=Cihaz modeli: lineaudio-calls.wav" ||
    fail "the program did not log the recording's three calls (above)"
serial=$(screen_state show | sed -n 's/^  serial: "Seri no: \(.*\)"$/\1/p')
[ -n "$serial" ] || fail "no serial shown"
# Each row as the decoder reads the call: line, number, date and time; then serial and count.
rows=()
while IFS=$'\t' read -r _ line _ _ number datetime _; do
    rows+=("row$((${#rows[@]} + 1))=$line | $number | $datetime | $serial | $((${#rows[@]} + 1))")
done < <("$build/callerid-decode" "$recording")
[ ${#rows[@]} -eq 3 ] || fail "callerid-decode read ${#rows[@]} calls from $recording"
cut -f2 "$shots/lineaudio-calls.txt" | diff - <(printf '%s\n' "${rows[@]}" | cut -d'|' -f2 | tr -d ' ') >/dev/null ||
    fail "the calls decoded are not the calls sent"
screen_state wait --timeout 5 rows=3 "${rows[@]}" || fail "the grid does not show the calls as sent (above)"
import -window root "$shots/lineaudio-calls.png"
close_main_window
echo "PASS: demonstration recording decoded; the calls of $recording in the grid with their line, number and time (lineaudio-calls.png)"
