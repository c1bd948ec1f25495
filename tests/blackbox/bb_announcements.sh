#!/usr/bin/env bash
# What a screen reader is told while the window sits still: the status captions are set again on
# every poll (twice a second), but a caption set to the text it already shows announces nothing;
# the one caption whose text does change announces it once, each time it changes.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"

# The serial number changes every 4 s for two minutes, so that listening overlaps some of the
# changes however long the window takes to come up on a busy machine; the polls between them set
# every caption to what it already shows.
script=$SESSION_DIR/announcements.script
{
    printf '0\tmodel\tCID-4L USB\n0\tserial\tSN0001\n'
    for n in $(seq 2 31); do
        printf '%d\tserial\tSN%04d\n' $((n * 4000)) "$n"
    done
} >"$script"
CALLERID_DEVICE="script:$script" "$program" >"$shots/announcements.log" 2>&1 &
APP_PID=$!

stage started status='Cihaz bağlı'
changes=$(screen_state names 10) || fail "could not listen to the program's announcements: $changes"
# Over 10 s one change or more lands, each announced once, in the order of the serials; nothing
# else is announced.
[ -n "$changes" ] || fail "over 10 s of polls the serial number's changes announced nothing"
last=
while read -r line; do
    [[ $line =~ ^'label: Seri no: SN'([0-9]{4})$ ]] ||
        fail "over 10 s of polls the window announced '$line', not only the serial number's changes:"$'\n'"$changes"
    serial=$((10#${BASH_REMATCH[1]}))
    [ -z "$last" ] || [ "$serial" -eq $((last + 1)) ] ||
        fail "the serial number's changes were not announced once each, in order:"$'\n'"$changes"
    last=$serial
done <<<"$changes"
shown=$(screen_state show | sed -n 's/^  serial: "Seri no: SN\([0-9]\{4\}\)"$/\1/p')
[ -n "$shown" ] && [ $((10#$shown)) -ge "$last" ] ||
    fail "the window does not show the serial number last announced (SN$(printf %04d "$last"))"
close_main_window
echo "PASS: over 10 s of polls only the changed caption announced its new text, once a change"
