#!/usr/bin/env bash
# The call history of the built program on a real X display: two calls from a scripted device are
# shown in the grid and listed by callerid-history while the program runs, each once and with the
# caller's other text the window never shows; once the program has ended they are still listed,
# and the panel never spoke of the history.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"
list="$(dirname "$program")/callerid-history"
history=$XDG_DATA_HOME/callerid-test/history.sqlite

script=$SESSION_DIR/history.script
cat >"$script" <<'SCRIPT'
500	model	CID-4L USB
500	serial	SN-7
1000	call	SN-7	1	0212 555 12 34	21.12.2026 10:15	Ayşe, "Yılmaz"
1500	call	SN-7	3	0532 111 22 33	21.12.2026 10:16	
SCRIPT
CALLERID_DEVICE="script:$script" "$program" >"$shots/history.log" 2>&1 &
APP_PID=$!

start_text=$'Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\nAynı anda, 1 uygulama cihazla bağlantı kurabilir.\n\n'
screen_state wait --timeout 15 title='Cihaz Test' rows=2 count=2 panel="$start_text" ||
    fail "the window did not show both calls (above)"

# The calls as CSV without the received column, whose time is the run's own.
listed() { "$list" --csv | cut -d, -f2- | tr -d '\r'; }
expected='line,number,date_time,serial,call_number,other_text
1,0212 555 12 34,21.12.2026 10:15,SN-7,1,"Ayşe, ""Yılmaz"""
3,0532 111 22 33,21.12.2026 10:16,SN-7,2,'
[ -f "$history" ] || fail "no history at $history"
got=$(listed) || fail "callerid-history failed while the program ran"
[ "$got" = "$expected" ] || fail "while running, callerid-history listed:"$'\n'"$got"
"$list" --json --limit 1 | grep -q '"number":"0532 111 22 33"' || fail "--json --limit 1 is not the newest call"

close_main_window
got=$(listed) || fail "callerid-history failed after the program ended"
[ "$got" = "$expected" ] || fail "after the end, callerid-history listed:"$'\n'"$got"
echo "PASS: both calls shown and listed once, while the program ran and after; history at $history"
