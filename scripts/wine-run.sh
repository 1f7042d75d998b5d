#!/usr/bin/env bash
# Runs a Windows program under Wine in a throwaway prefix of the build:
#   wine-run.sh STATE_FOLDER PROGRAM.exe [ARGUMENTS...]
# STATE_FOLDER holds the Wine prefix (wine/), the home folder Wine and ALSA
# see (home/; never the real one) and, when a test run started an X server,
# its display name (display). The first call boots the prefix with every
# standard stream detached and leaves a persistent wineserver behind, so
# Wine's background services never hold a caller's output pipe open (CTest
# would wait for them) and later calls start in a fraction of a second.
set -euo pipefail
state="$1"
shift

export WINEPREFIX="$state/wine"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export HOME="$state/home"
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
if [[ -f "$state/display" ]]; then
    DISPLAY="$(cat "$state/display")"
    export DISPLAY
fi

mkdir -p "$HOME"
(
    flock 9
    # The server puts itself in the background once it is up, and a second
    # one for the same prefix exits at once, so this is cheap when one is
    # already running. It must be up, persistent, before wineboot: the
    # prefix's folder must exist for it, and a server wineboot starts by
    # itself quits a few seconds after its last client, so that a later
    # program would start it and Wine's services again, holding the
    # caller's output pipe.
    mkdir -p "$WINEPREFIX"
    # Neither the server nor the services wineboot leaves behind may keep
    # the lock's descriptor: they outlive this call.
    setsid "$server" -p 9>&- < /dev/null > /dev/null 2>&1 || true
    if [[ ! -f "$state/booted" ]]; then
        # With no sound card, WASAPI finds a device only through ALSA's null
        # device.
        printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
        "$wine" wineboot -i 9>&- < /dev/null > /dev/null 2>&1
        # A program that crashes ends with Wine's backtrace on its error
        # output instead of a dialog nobody will close.
        "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f 9>&- \
            < /dev/null > /dev/null 2>&1 || true
        touch "$state/booted"
    fi
) 9> "$state/.lock"

exec "$wine" "$@"
