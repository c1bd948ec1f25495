#!/usr/bin/env bash
# Choosing the device without an environment variable: callerid-devices lists the demonstration
# and a modem that answers, `callerid-devices --use` writes only a value that opens, the program
# started with no CALLERID_DEVICE shows the device the settings file names (a Latin-5 file name
# too), and an unknown value in the file stops it at start with a Turkish message naming the value
# and the file, exit code 1.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"
build=$(dirname "$program")
devices=$build/callerid-devices
unset CALLERID_DEVICE
export XDG_CONFIG_HOME=$SESSION_DIR/config
settings=$XDG_CONFIG_HOME/callerid-test/callerid-test.conf

# A modem to find: the emulator, steered through a pipe this script holds open.
mkfifo "$SESSION_DIR/modem.in"
"$build/tests/modem-emulator" <"$SESSION_DIR/modem.in" >"$SESSION_DIR/modem.port" &
EMULATOR_PID=$!
exec 3>"$SESSION_DIR/modem.in"
trap 'exec 3>&-; stop_process "${EMULATOR_PID:-}"; stop_xsession' EXIT
wait_for 100 test -s "$SESSION_DIR/modem.port" || fail "the modem emulator gave no port"
port=$(head -n 1 "$SESSION_DIR/modem.port")

listed=$("$devices") || fail "callerid-devices failed: $listed"
grep -q $'^demo\t' <<<"$listed" || fail "callerid-devices does not list the demonstration: $listed"

# A value that names no device, or a device that does not open, is not written.
out=$("$devices" --use bogus 2>&1) && fail "callerid-devices --use bogus succeeded: $out"
grep -q 'Bilinmeyen cihaz: "bogus"' <<<"$out" || fail "no Turkish message for an unknown value: $out"
out=$("$devices" --use modem:/nonexistent/ttyACM9 2>&1) && fail "a missing modem was accepted: $out"
[ ! -e "$settings" ] || fail "a failed --use wrote $settings"

"$devices" --use "modem:$port" >/dev/null || fail "the emulated modem at $port was not accepted"
grep -qx "device=modem:$port" "$settings" || fail "the settings file holds: $(cat "$settings")"

"$devices" --use demo >/dev/null || fail "callerid-devices --use demo failed"
grep -qx 'device=demo' "$settings" || fail "the settings file holds: $(cat "$settings")"
"$program" >"$shots/settings.log" 2>&1 &
APP_PID=$!
screen_state wait --timeout 20 status='Cihaz bağlı' model='Cihaz modeli: Demo kaydı' ||
    fail "the program started without CALLERID_DEVICE does not show the demonstration (above)"
import -window root "$shots/settings-demo.png"
close_main_window

# A recording whose name is Latin-5, no UTF-8: --use keeps the bytes it was given, the file holds
# them as @ByteArray, and the program opens that very file.
latin5=$SESSION_DIR/$(printf 'kay\375t.wav')
"$build/make-test-recording" --count 1 --lines 1 --seed 3 "$SESSION_DIR/aside.wav" >/dev/null ||
    fail "no recording"
mv "$SESSION_DIR/aside.wav" "$latin5"
out=$("$devices" --use "wav:$latin5" 2>&1) || fail "callerid-devices --use refused a Latin-5 name: $out"
grep -q '^device=@ByteArray(wav:.*kay\\xfdt\.wav)$' "$settings" ||
    fail "the settings file holds: $(cat "$settings")"
"$program" >"$shots/settings-latin5.log" 2>&1 &
APP_PID=$!
screen_state wait --timeout 20 model='Cihaz modeli: kayıt.wav' ||
    fail "the program does not open the Latin-5 recording the settings file names (above)"
import -window root "$shots/settings-latin5.png"
close_main_window

printf '[General]\ndevice=modem-usb\n' >"$settings"
out=$(QT_QPA_PLATFORM=offscreen timeout 20 "$program" 2>&1) && rc=0 || rc=$?
[ "$rc" -eq 1 ] || fail "an unknown value in the file: exit code $rc, expected 1"
grep -qF "Bilinmeyen cihaz: \"modem-usb\" (ayar dosyası $settings, \"device\" anahtarı)" <<<"$out" ||
    fail "the message does not name the value and the file: $out"
echo "PASS: callerid-devices lists and writes the device; the program follows the settings file; an unknown value in it exits with 1"
