#!/usr/bin/env bash
# Runs a torture host (velmora-torture or velmora-validate) in a private X
# server and an empty home, with the real-time watch preloaded when one is
# given (an empty first argument runs it unwatched).
# usage: run_torture.sh WATCH_LIBRARY PROGRAM ARGUMENTS...
set -euo pipefail
watch="$1"
shift

if [[ -z "${INSIDE_XVFB:-}" ]]; then
    export INSIDE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$watch" "$@"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
cd "$home"

if [[ -n "$watch" ]]; then
    LD_PRELOAD="$watch" "$@" --realtime
else
    "$@"
fi
