#!/usr/bin/env bash
# Runs velmora-validate on one built bundle in a private X server and an
# empty home.
set -euo pipefail
validator="$1"
bundle="$2"

if [[ -z "${INSIDE_XVFB:-}" ]]; then
    export INSIDE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

source "$(dirname "$0")/private_home.sh"
options=()
[[ $HAVE_BANK == 1 ]] && options+=(--expect-sound)
"$validator" "${options[@]}" "$bundle"
