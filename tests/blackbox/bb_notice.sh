#!/usr/bin/env bash
# The call notice on a desktop without a tray: no window manager and no tray host, Debian's dunst
# as the session's notification service. Each call reaches dunst through
# org.freedesktop.Notifications with the balloon's title, body and time-out; the second call's
# notice replaces the first.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"
command -v dunst >/dev/null || fail "dunst is not installed (Debian package dunst)"
command -v dbus-monitor >/dev/null || fail "dbus-monitor is not installed (Debian package dbus-bin)"

# No tray: the window manager and its tray go.
stop_process "$ICEWM_PID"
ICEWM_PID=
dunst >"$SESSION_DIR/dunst.log" 2>&1 &
DUNST_PID=$!
trap 'stop_process "${MONITOR_PID:-}"; stop_process "$DUNST_PID"; stop_xsession' EXIT
wait_for 100 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q "boolean true"' ||
    fail "dunst did not take org.freedesktop.Notifications: $(cat "$SESSION_DIR/dunst.log")"
monitor_log=$SESSION_DIR/monitor.log
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" >"$monitor_log" 2>&1 &
MONITOR_PID=$!
wait_for 50 grep -q NameAcquired "$monitor_log" || fail "dbus-monitor did not start: $(cat "$monitor_log")"

script=$SESSION_DIR/notice.script
printf '0\tmodel\tCID-4L USB\n0\tserial\tSN0001\n500\tcall\tSN0001\t2\t0212 <b>555</b> & 1234\t20.12.2026 10:15\t\n2500\tcall\tSN0001\t3\t0532 111 22 33\t20.12.2026 10:16\t\n' >"$script"
CALLERID_DEVICE="script:$script" "$program" >"$shots/notice.log" 2>&1 &
APP_PID=$!

wait_for 150 sh -c "[ \$(grep -c 'member=Notify' '$monitor_log') -ge 1 ]" || fail "no notice reached the notification service: $(cat "$shots/notice.log")"
wait_for 50 sh -c "[ \"\$(dunstctl count displayed 2>/dev/null)\" -ge 1 ]" || fail "dunst shows no notice"
import -window root "$shots/notice.png"
wait_for 150 sh -c "[ \$(grep -c 'member=Notify' '$monitor_log') -ge 2 ]" || fail "the second call's notice did not reach the service"

# Each Notify call as one line of its arguments.
calls=$(awk '/^(signal|method|error)/ {if (on) print c; on = /member=Notify/; c = ""; next}
             on {gsub(/^ +/, ""); c = c $0 " "}
             END {if (on) print c}' "$monitor_log")
first=$(sed -n 1p <<<"$calls")
second=$(sed -n 2p <<<"$calls")
for expected in 'string "Caller ID Test"' 'uint32 0' 'string "dialog-information"' 'string "Çağrı: 1"' 'string "0212 &lt;b&gt;555&lt;/b&gt; &amp; 1234"' 'int32 10000'; do
    grep -qF "$expected" <<<"$first" || fail "first notice lacks $expected: $first"
done
for expected in 'string "Çağrı: 2"' 'string "0532 111 22 33"' 'int32 10000'; do
    grep -qF "$expected" <<<"$second" || fail "second notice lacks $expected: $second"
done
grep -qE 'uint32 [1-9]' <<<"$second" || fail "the second notice does not replace the first: $second"
[ "$(dunstctl count displayed)" -eq 1 ] || fail "dunst shows $(dunstctl count displayed) notices, not the latest alone"
# Without a window manager nothing offers the close box: the check ends the program itself.
stop_process "$APP_PID"
APP_PID=
echo "PASS: both calls reached dunst as notices, the second replacing the first; screenshot $shots/notice.png"
