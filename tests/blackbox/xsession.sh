# Sourced by the black-box checks: a private X display with icewm (window manager and tray).
# Defines $DISPLAY and stops everything on exit.
set -euo pipefail

start_xsession() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        if wait_for 50 xdpyinfo; then break; fi
        kill "$XVFB_PID" 2>/dev/null || true
    done
    trap stop_xsession EXIT
    icewm >/dev/null 2>&1 &
    ICEWM_PID=$!
    # The tray host is up when the system tray selection has an owner.
    wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || true
    wait_for 100 sh -c "xdotool search --classname icewmtray >/dev/null 2>&1 || xwininfo -root -tree | grep -qi tray"
}

stop_xsession() {
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "${ICEWM_PID:-}" ] && kill "$ICEWM_PID" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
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

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
