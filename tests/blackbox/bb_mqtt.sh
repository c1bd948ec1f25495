#!/usr/bin/env bash
# Two programs sharing a device through a real broker on a loopback port: one shows a scripted
# device and publishes it (its settings file names the broker), the other shows it through
# mqtt://, with its model, serial and each call once in the grid; when the publishing program
# ends, the receiver waits for the device again.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"

BROKER_PID=
PUBLISHER_PID=
stop_all() {
    stop_process "$PUBLISHER_PID"
    stop_process "$BROKER_PID"
    stop_xsession
}
trap stop_all EXIT

port=$("$SYSTEM_PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$SESSION_DIR/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence false
log_dest none
user $(id -un)
CONF
/usr/sbin/mosquitto -c "$SESSION_DIR/mosquitto.conf" &
BROKER_PID=$!
wait_for 50 "$SYSTEM_PYTHON" -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" ||
    fail "mosquitto did not listen on 127.0.0.1:$port"

start_text=$'Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\nAynı anda, 1 uygulama cihazla bağlantı kurabilir.\n\n'
# The receiver first: calls published before it listens are not its to show.
XDG_DATA_HOME="$SESSION_DIR/receiver" CALLERID_DEVICE="mqtt://127.0.0.1:$port/callerid/SN-7" \
    "$program" >"$shots/mqtt-receiver.log" 2>&1 &
APP_PID=$!
screen_state wait --timeout 15 title='Cihaz Test' status='Bağlantı bekleniyor' rows=0 panel="$start_text" ||
    fail "the receiver did not wait for the remote device (above)"

mkdir -p "$SESSION_DIR/publisher-config/callerid-test"
printf '[mqtt]\nhost=127.0.0.1\nport=%s\n' "$port" >"$SESSION_DIR/publisher-config/callerid-test/callerid-test.conf"
script=$SESSION_DIR/mqtt.script
cat >"$script" <<'SCRIPT'
500	model	CID-4L USB
500	serial	SN-7
3000	call	SN-7	1	0212 555 12 34	21.12.2026 10:15	Ayşe
3500	call	SN-7	3	0532 111 22 33	21.12.2026 10:16	
SCRIPT
XDG_CONFIG_HOME="$SESSION_DIR/publisher-config" XDG_DATA_HOME="$SESSION_DIR/publisher" \
    CALLERID_DEVICE="script:$script" "$program" >"$shots/mqtt-publisher.log" 2>&1 &
PUBLISHER_PID=$!

screen_state wait --timeout 20 status='Cihaz bağlı' 'model=Cihaz modeli: CID-4L USB' \
    'serial=Seri no: SN-7' count=2 rows=2 \
    'row1=1 | 0212 555 12 34 | 21.12.2026 10:15 | SN-7 | 1' \
    'row2=3 | 0532 111 22 33 | 21.12.2026 10:16 | SN-7 | 2' panel="$start_text" ||
    fail "the receiver did not show the remote device and its two calls (above)"
import -window root "$shots/mqtt-receiver.png"

stop_process "$PUBLISHER_PID"
PUBLISHER_PID=
screen_state wait --timeout 20 status='Bağlantı bekleniyor' ||
    fail "the receiver still shows the device after its program ended (above)"
close_main_window
echo "PASS: a scripted device published through mosquitto on 127.0.0.1:$port and shown by a second program through mqtt:// (mqtt-receiver.png)"
