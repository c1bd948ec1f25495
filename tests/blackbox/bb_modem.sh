#!/usr/bin/env bash
# The program on an emulated caller-ID modem (a pseudo-terminal, tests/modem-emulator) on a real X
# display: the modem's name and serial once it is started, the meter moving while the line rings,
# its calls in the grid with the tone and the balloon, "Bağlantı bekleniyor" when the modem is pulled out, and
# back when it is plugged in again. Each stage waits until the window shows what a person should
# see then, read from its accessibility tree, and is photographed once it does.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"
emulator=$(dirname "$program")/tests/modem-emulator
rm -f "$shots"/modem-*.png

# The emulator reads its commands from a pipe that this script holds open.
mkfifo "$SESSION_DIR/modem.in"
"$emulator" <"$SESSION_DIR/modem.in" >"$SESSION_DIR/modem.port" 2>"$shots/modem-emulator.log" &
EMULATOR_PID=$!
exec 3>"$SESSION_DIR/modem.in"
trap 'exec 3>&-; stop_process "${EMULATOR_PID:-}"; stop_xsession' EXIT
wait_for 100 test -s "$SESSION_DIR/modem.port" || fail "the modem emulator gave no port"
port=$(head -n 1 "$SESSION_DIR/modem.port")
modem() { echo "$*" >&3; }

# ALSA's file plugin writes the call's tone into a WAV file, so that the check hears it.
tone=$SESSION_DIR/tone.wav
printf 'pcm.!default { type file slave.pcm { type null } file "%s" format "wav" }\n' "$tone" >"$SESSION_DIR/alsa.conf"
ALSA_CONFIG_PATH=$SESSION_DIR/alsa.conf CALLERID_DEVICE="modem:$port" "$program" >"$shots/modem.log" 2>&1 &
APP_PID=$!

stage started \
    status='Cihaz bağlı' \
    model='Cihaz modeli: CX93010 USB Voice Modem'
serial=$(screen_state show | sed -n 's/^  serial: "Seri no: \(MODEM-[0-9A-F]\{8\}\)"$/\1/p')
[ -n "$serial" ] || fail "the serial shown is no MODEM- identifier: $(screen_state show | grep serial)"

# A ringing line: a RING about three times a second, as long as this stage lasts.
(while true; do modem say RING; sleep 0.3; done) &
RINGER_PID=$!
stage ringing levels='30 0 0 0' meters='30 0 0 0'
stop_process "$RINGER_PID"
stage rung levels='0 0 0 0' meters='0 0 0 0'

# The device is opened ahead of the first call: its file may be there, but holds no more than the
# WAV file's 44-byte header until a tone sounds.
[ "$(stat -c %s "$tone" 2>/dev/null || echo 0)" -le 44 ] || fail "a tone sounded before any call"
day=$(date +%m%d) time=$(date +%H%M) shown=$(date +'%d.%m.%Y %H:%M')
for line in "DATE = $day" "TIME = $time" "NMBR = 02125551234" "NAME = AYSE YILMAZ" RING \
    "DATE=$day" "TIME=$time" "NMBR=P" RING; do
    modem say "$line"
done
stage calls \
    status='Cihaz bağlı' \
    rows=2 \
    row1="1 | 02125551234 | $shown | $serial | 1" \
    row2="1 | Numara gizli | $shown | $serial | 2" \
    count=2 \
    balloon='Çağrı: 2 | Numara gizli'
# A 100 ms tone is some 800 samples even at 8 kHz, beyond the WAV file's 44-byte header.
[ "$(stat -c %s "$tone" 2>/dev/null || echo 0)" -gt 1000 ] || fail "no tone sounded for the calls"

modem vanish
stage unplugged status='Bağlantı bekleniyor' model= serial= rows=0

modem return
stage replugged \
    status='Cihaz bağlı' \
    model='Cihaz modeli: CX93010 USB Voice Modem' \
    serial="Seri no: $serial"
for line in "NMBR = 05551234567" "DATE = $day" "TIME = $time" RING; do
    modem say "$line"
done
stage called-again rows=1 row1="1 | 05551234567 | $shown | $serial | 1" count=1

close_main_window
echo "PASS: the emulated modem's calls, ringing, unplugging and return shown; screenshots modem-*.png in $shots"
