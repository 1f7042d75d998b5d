#!/usr/bin/env bash
# Starts the standalone instrument in Xvfb against a catalogue server that
# takes the connection and never answers, the way a broken network or server
# leaves it:
#   1. "Cancel download" brings the window back to its idle look (download
#      button, no progress bar) within a second, and the window's close
#      button then ends the application with status 0 within two seconds;
#   2. the close button pressed while the download still waits ends the
#      application the same way, with no abort and no work files left.
set -euo pipefail
app="$1"

source "$(dirname "$0")/app_window.sh"
run_in_xvfb "$0" "$@"
use_empty_home
unset VELMORA_SIN_DESCARGADOS

server=""
on_exit() { [[ -n "$server" ]] && kill "$server" 2>/dev/null || true; }

now_ms() { date +%s%3N; }

# Takes every connection and never reads or answers.
python3 -c '
import socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
held = []
while True:
    held.append(listener.accept()[0])
' > "$home/port" &
server=$!
for _ in $(seq 1 50); do
    [[ -s "$home/port" ]] && break
    sleep 0.1
done
[[ -s "$home/port" ]] || fail "the silent server did not start"
export NORVANE_CATALOGO="http://127.0.0.1:$(cat "$home/port")/bancos/bancos.json"

# Editor points (x, y) are window points (x + 4, y + 30): the resizable
# window draws its own 4-pixel border and title bar. The download button is
# at (586, 16, 190, 34); the right end of the progress bar's place (704, 61,
# 240, 8) lies beyond any status text.
button_click="686 63"
button_area="190x34+590+46"
bar_area="100x8+848+91"

# Saves the window as it is drawn now; snap_ms is when the capture began.
snap() {
    snap_ms=$(now_ms)
    import -window "$window" "$home/$1.png" 2>/dev/null
}

# Whether the window looks as it did in the snapshot "idle" in the areas that
# tell a busy download from an idle one: the download button and the progress
# bar's place. The button's hover shade comes and goes with the pointer, so
# small changes of colour do not count; another label or a bar does.
looks_idle() {
    snap now
    local area differing
    for area in "$button_area" "$bar_area"; do
        differing=$(compare -metric AE -fuzz 15% "$home/idle.png[$area]" "$home/now.png[$area]" null: 2>&1 || true)
        (( ${differing%%.*} <= 20 )) || return 1
    done
}

# Clicks the close button and checks the end: status 0 within two seconds.
close_and_expect_clean_exit() {
    local width started status=0
    width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
    started=$(now_ms)
    xdotool mousemove --window "$window" $((width - 16)) 14 click 1
    while kill -0 "$pid" 2>/dev/null; do
        if (( $(now_ms) - started > 10000 )); then
            kill -9 "$pid" || true
            fail "$1: the close button did not end the application within 10 s"
        fi
        sleep 0.05
    done
    wait "$pid" || status=$?
    local took=$(( $(now_ms) - started ))
    echo "$1: the application ended $took ms after the close button, status $status"
    (( status == 0 )) || fail "$1: the application exited with status $status"
    (( took <= 2000 )) || fail "$1: closing took $took ms, more than 2 s"
    if grep -q "killing thread by force" "$home/app.log"; then
        fail "$1: a thread was killed"
    fi
}

expect_no_work_files() {
    local banks="$XDG_DATA_HOME/Velmora/Bancos"
    if [[ -d "$banks" ]] && [[ -n "$(find "$banks" -mindepth 1 -maxdepth 1 \( -name '*.part' -o -name '.*' \) -print -quit)" ]]; then
        ls -la "$banks"
        fail "$1: work files were left in the banks folder"
    fi
}

start_download() {
    xdotool mousemove --window "$window" $button_click
    sleep 0.5
    snap idle
    xdotool click 1
    for _ in $(seq 1 30); do
        looks_idle || break
        sleep 0.1
    done
    ! looks_idle || fail "$1: the window did not show a download under way"
    sleep 1.5
    ! looks_idle || fail "$1: the download ended without being cancelled"
}

# 1. Cancel, then close.
start_app "$app"
sleep 1
start_download "cancel"
started=$(now_ms)
xdotool click 1
back=""
while (( $(now_ms) - started < 3000 )); do
    if looks_idle; then
        back=$(( snap_ms - started ))
        break
    fi
done
[[ -n "$back" ]] || fail "cancel: the window did not return to its idle look within 3 s"
echo "cancel: the window was idle again $back ms after the click (the first capture that showed it began then)"
(( back <= 1000 )) || fail "cancel: the window took $back ms to return to its idle look"
close_and_expect_clean_exit "cancel"
expect_no_work_files "cancel"

# 2. Close while the download waits.
start_app "$app"
sleep 1
start_download "close"
close_and_expect_clean_exit "close while waiting"
expect_no_work_files "close while waiting"
echo "ok"
