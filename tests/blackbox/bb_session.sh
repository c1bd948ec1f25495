#!/usr/bin/env bash
# A scripted device session on a real X display: the device is plugged in, two calls arrive with
# signal levels, the device is unplugged and plugged in again, and a third call follows. Each
# stage waits until the window shows what a person should see then, read from its accessibility
# tree, and is photographed once it does; the program must end with exit code 0.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"
rm -f "$shots"/session-*.png

# Each state the stages look for lasts a few seconds before the next event changes it, so a
# stage cannot miss its state on a slow machine.
script=$SESSION_DIR/session.script
cat >"$script" <<'SCRIPT'
# plugged in
500	model	CID-4L USB
500	serial	SN-2026-0042
800	signal	1	0	2	1	0	0	0	0
3000	call	SN-2026-0042	1	0212 555 12 34	20.12.2026 10:15	Ayşe
3300	signal	14	0	2	1	0	0	0	0
3600	call	SN-2026-0042	3	0532 111 22 33	20.12.2026 10:16	
3900	signal	2	0	17	1	0	0	0	0
# unplugged, then plugged in again
7000	model	
11000	model	CID-4L USB
12000	call	SN-2026-0042	2	<b>0216 999 88 77</b>	20.12.2026 10:20	
SCRIPT
CALLERID_DEVICE="script:$script" "$program" >"$shots/session.log" 2>&1 &
APP_PID=$!

start_text=$'Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\nAynı anda, 1 uygulama cihazla bağlantı kurabilir.\n\n'
default_text=$'Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\nAynı anda, 1 uygulama cihaza  bağlantı sağlayabilir.\n'

stage plugged \
    title='Cihaz Test' \
    status='Cihaz bağlı' \
    model='Cihaz modeli: CID-4L USB' \
    serial='Seri no: SN-2026-0042'

# Line, number, time, serial and call number, as the columns stand from left to right; the
# caller's other text ("Ayşe") is shown nowhere.
stage calls \
    status='Cihaz bağlı' \
    columns='Hat no. | Arayan numara | Saat | Cihaz seri no. | Çağrı sıra no' \
    rows=2 \
    row1='1 | 0212 555 12 34 | 20.12.2026 10:15 | SN-2026-0042 | 1' \
    row2='3 | 0532 111 22 33 | 20.12.2026 10:16 | SN-2026-0042 | 2' \
    count=2 \
    balloon='Çağrı: 2 | 0532 111 22 33' \
    levels='2 0 17 1' \
    meters='2 0 17 1' \
    panel="$start_text"

# The unplugging empties the log and restores the panel's default text; the meters keep the last
# levels received.
stage unplugged \
    status='Bağlantı bekleniyor' \
    model= \
    serial= \
    rows=0 \
    count=0 \
    panel="$default_text" \
    levels='2 0 17 1' \
    meters='2 0 17 1'

# Counting starts again at 1, and the caller's number is shown as it came, never read as markup,
# in the grid and in the balloon.
stage replugged \
    status='Cihaz bağlı' \
    model='Cihaz modeli: CID-4L USB' \
    serial='Seri no: SN-2026-0042' \
    rows=1 \
    row1='2 | <b>0216 999 88 77</b> | 20.12.2026 10:20 | SN-2026-0042 | 1' \
    count=1 \
    balloon='Çağrı: 1 | <b>0216 999 88 77</b>'

close_main_window
echo "PASS: every stage showed its state; screenshots session-{plugged,calls,unplugged,replugged}.png in $shots"
