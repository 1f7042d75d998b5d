#!/usr/bin/env bash
# Starts the standalone instrument in Xvfb with an empty home, waits for its
# window, asks it to quit the way a desktop would, and checks that it ends
# cleanly and leaves its settings file behind.
set -euo pipefail
app="$1"

source "$(dirname "$0")/app_window.sh"
run_in_xvfb "$0" "$@"
use_empty_home
start_app "$app"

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
