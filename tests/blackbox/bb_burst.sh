#!/usr/bin/env bash
# A burst of 20,000 calls due at one instant: while the program works through it, a screen
# reader can read the window over AT-SPI, and what it reads is one moment of the window (the
# count beside "Çağrı sayısı :" is the last row's call number, the rows in sequence before it).
# Closed mid-burst, the program ends at once with exit code 0.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"

calls=20000
script=$SESSION_DIR/burst.script
{
    printf '0\tmodel\tCID-4L USB\n0\tserial\tSN0001\n'
    for i in $(seq "$calls"); do
        printf '3000\tcall\tSN0001\t1\t0212555%04d\t20.12.2026 10:15\t\n' $((i % 10000))
    done
} >"$script"
CALLERID_DEVICE="script:$script" "$program" >"$shots/burst.log" 2>&1 &
APP_PID=$!
# The burst may have begun by the time a busy machine has the window on the accessibility bus:
# the first stage waits for the window alone.
stage before status='Cihaz bağlı'

# fact NAME: the fact's text in the reading held in $reading.
fact() { sed -n "s/^  $1: \"\\(.*\\)\"\$/\\1/p" <<<"$reading"; }
# call_number ROW: the call number in that grid row of the reading.
call_number() { fact "row$1" | awk -F ' [|] ' '{print $NF}'; }

# one_moment: the reading in $reading shows one moment: six rows, numbered in sequence up to the
# count.
one_moment() {
    local row
    [ "$(fact rows)" = 6 ] || return 1
    for row in 1 2 3 4 5 6; do
        [ "$(call_number "$row")" = $((count - 6 + row)) ] || return 1
    done
}

# Read until a reading lands inside the burst (more than six calls counted, not all of them) and
# shows one moment of the window. On a busy machine the reader may pause long enough between two
# questions for a slice to slip in; such a reading is read again.
count=0
mixed=0
for attempt in $(seq 20); do
    reading=$(screen_state show --timeout 5) || fail "the window could not be read over AT-SPI: $reading"
    count=$(fact count)
    [ "$count" -lt "$calls" ] || fail "the burst ended before a reading inside it showed one moment of the window ($mixed mixed)"
    if [ "$count" -gt 6 ]; then
        one_moment && break
        mixed=$((mixed + 1))
        echo "a reading mixed moments (count $count, row 1 call $(call_number 1))"
    fi
done
one_moment || fail "no reading inside the burst showed one moment of the window ($mixed mixed):"$'\n'"$reading"
import -window root "$shots/burst-during.png"

process_alive "$APP_PID" || fail "the program ended during the burst"
close_main_window
echo "PASS: read over AT-SPI mid-burst at call $count of $calls, one moment of the window ($mixed readings mixed)"
