# Sourced by the black-box checks: a private X display with icewm (window manager and tray), a
# private D-Bus session with the accessibility (AT-SPI) bus on it, so that screenstate.py can read
# what the program's window shows. Defines $DISPLAY and stops everything on exit.
set -euo pipefail

BLACKBOX_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Debian's own interpreter: it is the one that has the GObject bindings of AT-SPI.
SYSTEM_PYTHON=/usr/bin/python3
ATSPI_LAUNCHER=/usr/libexec/at-spi-bus-launcher

# open_check PROGRAM SHOTS: what every check begins with: the program under test ($program), the
# folder its pictures go to ($shots), and the X session.
open_check() {
    program=$1
    shots=$2
    mkdir -p "$shots"
    start_xsession
}

start_xsession() {
    trap stop_xsession EXIT
    SESSION_DIR=$(mktemp -d)
    # The program keeps its call history under the data folder: the session's own, not the user's.
    export XDG_DATA_HOME="$SESSION_DIR/data"
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        # -noreset: by default the server resets whenever its last client leaves, and a client
        # connecting during the reset (icewm, just after the accessibility bus launcher has let go
        # of the display) is refused.
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        # Another session may have taken the same number a moment earlier: the display is ours
        # only if our server holds its lock.
        if wait_for 50 xdpyinfo && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
            break
        fi
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    done
    [ -n "${XVFB_PID:-}" ] || fail "no free X display between :90 and :140"
    start_atspi
    icewm >"$SESSION_DIR/icewm.log" 2>&1 &
    ICEWM_PID=$!
    # The window manager is up when it has named its check window on the root window, the tray
    # host when its tray window is there.
    wait_for 300 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id #'" ||
        fail "icewm did not take the display: $(cat "$SESSION_DIR/icewm.log")"
    wait_for 300 sh -c "xdotool search --classname icewmtray >/dev/null 2>&1 || xwininfo -root -tree | grep -qi tray" ||
        fail "icewm's tray did not come up: $(cat "$SESSION_DIR/icewm.log")"
}

# A session bus of our own and the accessibility bus launcher on it. Qt offers its widgets to
# assistive tools only when such a bus is there; without one the checks cannot see the window, so
# every missing piece fails the check rather than letting it pass unseen.
start_atspi() {
    command -v dbus-daemon >/dev/null || fail "AT-SPI: dbus-daemon is not installed (Debian package dbus-daemon)"
    command -v dbus-send >/dev/null || fail "AT-SPI: dbus-send is not installed (Debian package dbus-bin)"
    [ -x "$ATSPI_LAUNCHER" ] || fail "AT-SPI: $ATSPI_LAUNCHER is missing (Debian package at-spi2-core)"
    "$SYSTEM_PYTHON" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null ||
        fail "AT-SPI: $SYSTEM_PYTHON cannot load the Atspi bindings (Debian packages python3-gi, gir1.2-atspi-2.0)"

    # The launcher puts the accessibility bus's socket under the runtime directory: a private one
    # keeps it apart from every other session on this machine.
    export XDG_RUNTIME_DIR="$SESSION_DIR/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_PID
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$SESSION_DIR/bus-address" 2>"$SESSION_DIR/dbus.log" &
    DBUS_PID=$!
    wait_for 100 test -s "$SESSION_DIR/bus-address" || fail "AT-SPI: the private D-Bus session did not start: $(cat "$SESSION_DIR/dbus.log")"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$SESSION_DIR/bus-address")
    export DBUS_SESSION_BUS_ADDRESS

    "$ATSPI_LAUNCHER" --launch-immediately >"$SESSION_DIR/atspi.log" 2>&1 &
    ATSPI_PID=$!
    # Asked only once the launcher owns its name: asking earlier would have the session bus start
    # a second launcher of its own.
    wait_for 100 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"' ||
        fail "AT-SPI: the accessibility bus launcher did not come up: $(cat "$SESSION_DIR/atspi.log")"
    # Kept out of the environment: Qt 6.4 given the address there never registers with the bus;
    # it finds the bus through the launcher on the session bus like any desktop program.
    AT_SPI_BUS_ADDRESS=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
    [ -n "$AT_SPI_BUS_ADDRESS" ] || fail "AT-SPI: the launcher gave no accessibility bus address"
    dbus-send --bus="$AT_SPI_BUS_ADDRESS" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null ||
        fail "AT-SPI: the accessibility bus at $AT_SPI_BUS_ADDRESS does not answer"
    # Qt then exposes its widgets whether or not a screen reader has asked for them.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

stop_xsession() {
    set +e
    stop_process "${APP_PID:-}"
    # The registry daemon was started by the accessibility bus for the program; it is ours too.
    local registry=
    [ -n "${AT_SPI_BUS_ADDRESS:-}" ] && registry=$(dbus-send --bus="$AT_SPI_BUS_ADDRESS" --print-reply=literal \
        --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
        string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}')
    stop_process "$registry"
    # The accessibility bus goes before its launcher, so that the launcher reaps it.
    local bus=
    [ -n "${ATSPI_PID:-}" ] && bus=$(ps -o pid=,comm= --ppid "$ATSPI_PID" 2>/dev/null | awk '$2 == "dbus-daemon" {print $1}')
    stop_process "$bus"
    stop_process "${ATSPI_PID:-}"
    stop_process "${DBUS_PID:-}"
    stop_process "${ICEWM_PID:-}"
    stop_process "${XVFB_PID:-}"
    [ -n "${SESSION_DIR:-}" ] && rm -rf "$SESSION_DIR"
}

# stop_process PID: ends one process of ours, killing it if it is still there after 5 s.
stop_process() {
    local pid=$1 i
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for i in $(seq 50); do
        process_alive "$pid" || break
        sleep 0.1
    done
    process_alive "$pid" && kill -KILL "$pid" 2>/dev/null
    # Our own children are reaped here; for anything else this is a no-op.
    wait "$pid" 2>/dev/null || true
}

# process_alive PID: the process exists and has not ended (an ended one waits as a zombie).
process_alive() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [ "${state:0:1}" != Z ]
}

# screen_state ARGS...: screenstate.py about the program started as $APP_PID.
screen_state() {
    "$SYSTEM_PYTHON" "$BLACKBOX_DIR/screenstate.py" --pid "$APP_PID" "$@"
}

# stage NAME FACT=TEXT...: waits (at most 15 s) until the window shows every fact, then
# photographs it as $shots/CHECK-NAME.png, CHECK being the script's name without bb_.
stage() {
    local name=$1 check
    shift
    check=$(basename "$0" .sh)
    echo "stage $name"
    screen_state wait --timeout 15 "$@" || fail "stage $name: the window did not show what it should (above)"
    import -window root "$shots/${check#bb_}-$name.png"
}

# wait_for TENTHS COMMAND...: polls an outside process's state, at most TENTHS tenths of a second.
wait_for() {
    local tries=$1
    shift
    local i
    for i in $(seq "$tries"); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

# close_main_window: closes the program's main window as a user does (Alt+F4); fails unless the
# program then ends by itself with exit code 0.
close_main_window() {
    local win i rc
    win=$(xdotool search --name '^Cihaz Test$' | head -n 1)
    [ -n "$win" ] || fail "no X window captioned 'Cihaz Test' to close"
    xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
    for i in $(seq 100); do
        process_alive "$APP_PID" || break
        sleep 0.1
    done
    process_alive "$APP_PID" && fail "program still running after the main window was closed"
    wait "$APP_PID" && rc=0 || rc=$?
    APP_PID=
    [ "$rc" -eq 0 ] || fail "exit code $rc"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
