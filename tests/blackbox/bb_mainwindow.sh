#!/usr/bin/env bash
# The built program on a real X display with a scripted device: the main window appears centred
# with its caption and complete layout, shows its start state (read from its accessibility tree),
# the tray icon is docked, Alt reaches the menu bar as F10 does, and closing the window ends the
# program with exit code 0 even while a secondary window is open.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
open_check "$@"

script=$SESSION_DIR/mainwindow.script
printf '0\tmodel\tCID-4L USB\n0\tserial\tSN0001\n' >"$script"
CALLERID_DEVICE="script:$script" "$program" >"$shots/mainwindow.log" 2>&1 &
APP_PID=$!

wait_for 100 xdotool search --name '^Cihaz Test$' || fail "no window captioned 'Cihaz Test'"
win=$(xdotool search --name '^Cihaz Test$' | head -n 1)
wait_for 50 sh -c "xwininfo -id $win | grep -q 'IsViewable'" || fail "main window not viewable"

# What the window shows once the device has been seen: the panel's start text, the status, an
# empty grid with its columns from left to right, no call counted, no signal yet, no balloon.
screen_state wait --timeout 15 \
    title='Cihaz Test' \
    panel=$'Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\nAynı anda, 1 uygulama cihazla bağlantı kurabilir.\n\n' \
    status='Cihaz bağlı' \
    model='Cihaz modeli: CID-4L USB' \
    serial='Seri no: SN0001' \
    count=0 \
    columns='Hat no. | Arayan numara | Saat | Cihaz seri no. | Çağrı sıra no' \
    rows=0 \
    levels='- - - -' \
    meters='0 0 0 0' \
    balloon= ||
    fail "the main window did not show its start state (above)"
# Docked: a tray icon window of ours sits inside icewm's tray (before the picture, so it shows).
wait_for 50 sh -c "xwininfo -root -tree | grep -q -i 'callerid-test\|Caller ID Test'" ||
    fail "no tray icon window of the program"
import -window root "$shots/mainwindow.png"

# Centred: the outer frame's centre within a few pixels of the screen's centre.
read -r x y w h < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
cx=$((x + w / 2)); cy=$((y + h / 2))
[ $((cx > 640 ? cx - 640 : 640 - cx)) -le 20 ] || fail "window not centred horizontally (centre x $cx)"
[ $((cy > 512 ? cy - 512 : 512 - cy)) -le 30 ] || fail "window not centred vertically (centre y $cy)"

# The taskbar entry shows the application's title; the title bar keeps the caption.
for property in _NET_WM_ICON_NAME WM_ICON_NAME; do
    xprop -id "$win" "$property" | grep -q '"Caller ID Test"' || fail "$property is not 'Caller ID Test': $(xprop -id "$win" "$property")"
done

# Resized past its size hints, as a tiling window manager does, the window takes its size back.
read -r cw ch < <(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
xdotool windowsize "$win" 900 700
wait_for 50 sh -c "xwininfo -id $win | grep -q 'Width: $cw\$' && xwininfo -id $win | grep -q 'Height: $ch\$'" ||
    fail "the window kept the size it was given: $(xwininfo -id "$win" | grep -E 'Width|Height' | tr -s ' \n' ' ')"

# Alt alone takes the keyboard to the menu bar, and the window shows it as after F10: the first
# item highlighted. Escape gives the keyboard back.
# window_shot NAME: the main window's picture, as $SESSION_DIR/NAME.png.
window_shot() { import -window "$win" "$SESSION_DIR/$1.png"; }
# looks_as NAME OTHER / looks_unlike NAME OTHER: a new picture NAME is (is not) the picture OTHER.
looks_as() { window_shot "$1" && compare -metric AE "$SESSION_DIR/$1.png" "$SESSION_DIR/$2.png" null: 2>/dev/null; }
looks_unlike() { ! looks_as "$@"; }
# settled_shot NAME: the picture NAME once two in a row agree, the window's repaints done (the
# resize above, the activation).
same_as_last() { mv "$SESSION_DIR/$1.png" "$SESSION_DIR/$1-last.png" && looks_as "$1" "$1-last"; }
settled_shot() { window_shot "$1" && wait_for 50 same_as_last "$1"; }
xdotool windowactivate --sync "$win"
settled_shot before-alt || fail "the window kept changing while it sat still"
xdotool key --clearmodifiers alt
wait_for 50 looks_unlike alt before-alt || fail "Alt changed nothing in the window"
import -window root "$shots/mainwindow-alt.png"
xdotool key Escape
wait_for 50 looks_as escape before-alt || fail "Escape did not give the keyboard back from the menu bar"
xdotool key F10
wait_for 50 looks_as f10 alt ||
    fail "the window after Alt does not look as after F10, its first menu item highlighted: see $shots/mainwindow-alt.png"
xdotool key Escape

# Closing the main window ends the program with exit code 0, with the guide open beside it.
xdotool mousemove --window "$win" 40 10 click 1
wait_for 50 xdotool search --onlyvisible --name '^Cihaz Bağlantısı$' || fail "the menu did not open the connection guide"
# Once the window manager has given the guide the focus, it takes no focus later that would turn
# the close below onto the guide.
guide=$(xdotool search --onlyvisible --name '^Cihaz Bağlantısı$' | head -n 1)
wait_for 50 sh -c "[ \"\$(xdotool getactivewindow)\" = $guide ]" || fail "the connection guide did not take the focus"
import -window root "$shots/mainwindow-guide.png"
close_main_window

# Without a display the program says what is missing and exits with 1, not with Qt's abort.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >"$shots/nodisplay.log" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "without a display: exit code $rc, not 1"
grep -q 'DISPLAY is not set' "$shots/nodisplay.log" || fail "without a display: no message naming DISPLAY: $(cat "$shots/nodisplay.log")"
echo "PASS: main window centred at $x,$y ${w}x$h with its start state, tray icon docked, exit 0; screenshot $shots/mainwindow.png"
