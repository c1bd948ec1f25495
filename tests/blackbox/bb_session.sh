#!/usr/bin/env bash
# A scripted device session on a real X display: the device is plugged in, two calls arrive with
# signal levels, the device is unplugged and plugged in again, and a third call follows. A
# screenshot is taken at each stage for a person to look at; the program must stay up throughout
# and end with exit code 0.
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
mkdir -p "$shots"
start_xsession

script=$(mktemp)
cat >"$script" <<'SCRIPT'
# plugged in
500	model	CID-4L USB
500	serial	SN-2026-0042
800	signal	1	0	2	1	0	0	0	0
1000	call	SN-2026-0042	1	0212 555 12 34	20.12.2026 10:15	Ayşe
1300	signal	14	0	2	1	0	0	0	0
1600	call	SN-2026-0042	3	0532 111 22 33	20.12.2026 10:16	
1900	signal	2	0	17	1	0	0	0	0
# unplugged, then plugged in again
4500	model	
7500	model	CID-4L USB
8500	call	SN-2026-0042	2	<b>0216 999 88 77</b>	20.12.2026 10:20	
SCRIPT
CALLERID_DEVICE="script:$script" "$program" >"$shots/session.log" 2>&1 &
APP_PID=$!
wait_for 100 xdotool search --name '^Cihaz Test$' || fail "no main window"

stage() { # stage SECONDS NAME: waits until the session has run SECONDS, then photographs it
    sleep "$1"
    kill -0 "$APP_PID" 2>/dev/null || fail "program ended during $2"
    import -window root "$shots/session-$2.png"
}
stage 2.5 calls
stage 3 unplugged
stage 3.5 replugged

win=$(xdotool search --name '^Cihaz Test$' | head -n 1)
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
for i in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
wait "$APP_PID"; rc=$?
APP_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS: session ran; screenshots session-{calls,unplugged,replugged}.png in $shots"
