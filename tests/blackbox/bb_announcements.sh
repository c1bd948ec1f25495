#!/usr/bin/env bash
# What a screen reader is told while the window sits still: the status captions are set again on
# every poll (twice a second), but a caption set to the text it already shows announces nothing;
# the one caption whose text does change announces it once.
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
mkdir -p "$shots"
start_xsession

# The serial number changes once, late enough that listening has begun on a slow machine; the
# polls before and after it set every caption to what it already shows.
script=$SESSION_DIR/announcements.script
printf '0\tmodel\tCID-4L USB\n0\tserial\tSN0001\n8000\tserial\tSN0002\n' >"$script"
CALLERID_DEVICE="script:$script" "$program" >"$shots/announcements.log" 2>&1 &
APP_PID=$!

stage started status='Cihaz bağlı' serial='Seri no: SN0001'
changes=$(screen_state names 10) || fail "could not listen to the program's announcements: $changes"
expected='label: Seri no: SN0002'
[ "$changes" = "$expected" ] ||
    fail "over 10 s of polls the window announced these name changes, not only '$expected':"$'\n'"$changes"
screen_state wait serial='Seri no: SN0002' >/dev/null || fail "the window does not show the new serial number"
close_main_window
echo "PASS: over 10 s of polls only the changed caption announced its new text"
