#!/bin/bash
# The first workspace opening of fresh starts of the shipped program, measured from outside it:
# each round starts the program in a fresh home on an Xvfb screen under openbox, signs in to the
# local test server as demo / demo-password, waits for the workspace list, then hands the window
# manager's place to the ping probe (tolvane_window_ping_probe), clicks the first tile with
# xdotool and prints the window thread's stall with the most work, with the machine's load.
#
# Usage: measure_first_open.sh [ROUNDS] [BUILD_DIR]   (needs Xvfb, openbox and xdotool)
set -u
ROUNDS=${1:-9}
BUILD=$(realpath "${2:-build}")
PORT=${TOLVANE_PROBE_PORT:-8786}
WORK=$(mktemp -d)

# A screen of its own: the first display number no X server holds (another one's window manager
# would keep the probe from its place, and the clicks would land on that screen).
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
for _ in $(seq 1 50); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -1 "$WORK/display")
# The program reads the server's address from its assets: a copy points at this server.
cp -r "$BUILD/bin/assets" "$WORK/assets"
sed -i "s#127.0.0.1:8765#127.0.0.1:$PORT#" "$WORK/assets/config/api_config.json"
"$BUILD/bin/tolvane_test_server" --port "$PORT" >"$WORK/server.log" 2>&1 &
SERVER=$!
trap 'kill $SERVER $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
sleep 1

for round in $(seq 1 "$ROUNDS"); do
    mkdir -p "$WORK/wm"
    HOME="$WORK/wm" openbox >/dev/null 2>&1 &
    WM=$!
    sleep 0.5
    HOME_DIR=$(mktemp -d -p "$WORK")
    HOME=$HOME_DIR XDG_RUNTIME_DIR=$HOME_DIR TOLVANE_ASSETS="$WORK/assets" "$BUILD/bin/tolvane" \
        >"$HOME_DIR/app.log" 2>&1 &
    APP=$!
    WINDOW=""
    for _ in $(seq 1 100); do
        WINDOW=$(xdotool search --pid "$APP" 2>/dev/null | head -1)
        [ -n "$WINDOW" ] && break
        sleep 0.1
    done
    sleep 2
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null
    xdotool type --delay 15 demo
    xdotool key Tab
    xdotool type --delay 15 demo-password
    xdotool key Return
    # The list delivered and painted, and the program left alone as a user leaves it.
    sleep 5
    if ! kill "$WM" 2>/dev/null; then
        echo "round $round: openbox did not run on $DISPLAY" >&2
        kill "$APP"
        break
    fi
    wait "$WM" 2>/dev/null
    LOAD=$(cut -d' ' -f1 /proc/loadavg)
    coproc PROBE { "$BUILD/bin/tolvane_window_ping_probe" "$WINDOW" "$APP" 1500 2000; }
    read -r _ <&"${PROBE[0]}"
    # The first tile of the list, in a 1280x800 window.
    xdotool mousemove 400 225 click 1
    RESULT=$(cat <&"${PROBE[0]}")
    echo "round $round load $LOAD $(echo "$RESULT" | grep most-work)"
    kill "$APP"
    wait "$APP" 2>/dev/null
    sleep 1
done
