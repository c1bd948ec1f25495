#!/usr/bin/env bash
# Line audio end to end: the bundled demonstration recording decodes to its ten calls, and the
# program on a real X display with wav: of a generated three-line recording logs each call in
# the grid with its line, number and time (see lineaudio-calls.png), then ends with exit code 0.
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
build=$(dirname "$program")
source "$here/xsession.sh"
mkdir -p "$shots"

# The demonstration recording, decoded as fast as it goes: line, standard, number, date and time.
expected=$(cat <<'CALLS'
1	ETSI-FSK	02125550101	15.03 09:30
2	ETSI-FSK	Numara gizli	15.03 09:31
3	Bell202	2125550147	15.03 09:32
4	DTMF	05321234567	-
1	ETSI-FSK	05329876543	15.03 09:40
2	ETSI-FSK	Numara alınamadı	15.03 09:40
3	ETSI-FSK	02165554433	15.03 09:45
4	Bell202	2125550199	15.03 09:50
2	ETSI-FSK	03125556677	15.03 09:55
1	ETSI-FSK	05551234567	15.03 10:00
CALLS
)
decoded=$("$build/callerid-decode" "$build/callerid-demo.wav" |
    awk -F'\t' '{ d = $6; if (d != "-") d = substr(d, 1, 5) substr(d, 11); print $2 "\t" $4 "\t" $5 "\t" d }') ||
    fail "callerid-decode could not read the demonstration recording"
[ "$decoded" = "$expected" ] || fail "the demonstration recording decoded to:
$decoded"

recording="$shots/lineaudio-calls.wav"
"$build/make-demo-recording" --test --count 3 --lines 3 --seed 7 "$recording" >"$shots/lineaudio-calls.txt"

start_xsession
CALLERID_DEVICE="wav:$recording" "$program" >"$shots/lineaudio.log" 2>&1 &
APP_PID=$!
wait_for 100 xdotool search --name '^Cihaz Test$' || fail "no main window"
sleep 4   # the recording's three calls come within its first two seconds, replayed at real pace
kill -0 "$APP_PID" 2>/dev/null || fail "program ended while replaying the recording"
import -window root "$shots/lineaudio-calls.png"

win=$(xdotool search --name '^Cihaz Test$' | head -n 1)
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
for i in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
wait "$APP_PID"; rc=$?
APP_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS: demonstration recording decoded; calls of $recording in lineaudio-calls.png"
