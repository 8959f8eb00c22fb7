#!/bin/bash
# A desktop made for running and testing the program where there is no display: Xvfb, the openbox window
# manager, the tint2 panel as tray host, a compositor (so window opacity shows), and a PulseAudio daemon whose
# only sink is a null sink that can be recorded. Only what this script started is stopped again.
#
#   scripts/desktop.sh start DIR   starts it; DIR/env then holds DISPLAY, PULSE_SERVER and friends
#   scripts/desktop.sh stop DIR    stops what `start` started
#
# QUORP_DESKTOP_TRAY=none leaves the tray host out, as on desktops that have no tray.
set -eu
command=${1:?start or stop}
state=${2:?state folder}
mkdir -p "$state"
state=$(cd "$state" && pwd)

wait_for() { # seconds, command...: polls a condition a few times a second until it holds
    local tries=$(($1 * 10)); shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

start_background() { # name, command...: starts a process and remembers its pid
    local name=$1; shift
    "$@" >"$state/$name.log" 2>&1 &
    echo $! >>"$state/pids"
}

start() {
    : >"$state/pids"
    # Xvfb picks a free display number itself and writes it to the file, so two desktops never share one.
    : >"$state/display"
    Xvfb -displayfd 3 -screen 0 "${QUORP_SCREEN:-1024x768x24}" -nolisten tcp 3>"$state/display" \
        >"$state/xvfb.log" 2>&1 &
    echo $! >>"$state/pids"
    wait_for 10 test -s "$state/display" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$state/display")"
    wait_for 10 xdpyinfo || { echo "Xvfb did not start" >&2; exit 1; }
    start_background openbox openbox --sm-disable
    local tray=${QUORP_DESKTOP_TRAY:-tint2}
    [ "$tray" = none ] || start_background tint2 tint2 -c /etc/xdg/tint2/tint2rc
    start_background xcompmgr xcompmgr
    wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || true
    [ "$tray" = none ] || wait_for 10 sh -c "xwininfo -root -tree | grep -q tint2" || true

    # Sound: a private PulseAudio with a null sink, kept busy by a silent stream so new streams never stall.
    export XDG_RUNTIME_DIR="$state/runtime"
    mkdir -p "$XDG_RUNTIME_DIR/pulse"
    chmod 700 "$XDG_RUNTIME_DIR"
    local socket="$XDG_RUNTIME_DIR/pulse/native"
    start_background pulseaudio pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit \
        --use-pid-file=no --log-target=stderr \
        -L "module-null-sink sink_name=quorp_sink sink_properties=device.description=QuorpSink" \
        -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
        -L "module-always-sink"
    export PULSE_SERVER="unix:$socket"
    if wait_for 10 pactl info; then
        pactl set-default-sink quorp_sink >/dev/null 2>&1 || true
        start_background keepalive pacat --playback --device=quorp_sink --latency-msec=20 --raw --format=s16le --rate=22050 \
            --channels=1 /dev/zero
    else
        echo "PulseAudio did not start; the program will speak silently" >&2
        unset PULSE_SERVER
    fi
    {
        echo "export DISPLAY=$DISPLAY"
        [ -n "${PULSE_SERVER:-}" ] && echo "export PULSE_SERVER=$PULSE_SERVER"
        echo "export XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
        echo "export QUORP_SINK=quorp_sink"
        echo "export QUORP_DESKTOP_STATE=$state"
    } >"$state/env"
}

stop() {
    [ -f "$state/pids" ] || return 0
    tac "$state/pids" | while read -r pid; do kill "$pid" 2>/dev/null || true; done
    sleep 0.3
    tac "$state/pids" | while read -r pid; do kill -9 "$pid" 2>/dev/null || true; done
    rm -f "$state/pids"
}

case "$command" in
start) start ;;
stop) stop ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
