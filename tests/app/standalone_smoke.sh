#!/usr/bin/env bash
# Starts the standalone instrument in Xvfb with an empty home, waits for its
# window, asks it to quit the way a desktop would, and checks that it ends
# cleanly and leaves its settings file behind.
set -euo pipefail
app="$1"

if [[ -z "${INSIDE_XVFB:-}" ]]; then
    export INSIDE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"

"$app" > "$home/app.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 120); do
    window=$(xdotool search --name '^Velmora Orchestra$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "the application ended before showing its window"; cat "$home/app.log"; exit 1; }
    sleep 0.5
done
if [[ -z "$window" ]]; then
    echo "no window named 'Velmora Orchestra' appeared"
    kill -9 "$pid" || true
    exit 1
fi
echo "window $window appeared"

# SIGINT is the desktop's polite request to quit; the wrapper then saves its
# settings and ends.
kill -INT "$pid"
status=0
for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the application did not quit within 30 s"
    kill -9 "$pid" || true
    exit 1
fi
wait "$pid" || status=$?
cat "$home/app.log"
if [[ $status -ne 0 ]]; then
    echo "the application exited with status $status"
    exit 1
fi
if [[ ! -f "$home/.config/Velmora Orchestra.settings" ]]; then
    echo "no settings file was written"
    ls -laR "$home"
    exit 1
fi
echo "quit cleanly"
