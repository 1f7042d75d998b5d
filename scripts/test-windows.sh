#!/usr/bin/env bash
# Runs the Windows build's tests (scripts/build-windows.sh) under Wine: a
# fresh throwaway Wine prefix in the build folder, an X server of its own
# (Xvfb) for the tests that open windows, and CTest, which starts every
# Windows program through scripts/wine-run.sh. Extra arguments go to CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_WINDOWS_BUILD_DIR:-$root/build-windows}"
state="$build/wine-state"

# A prefix left by an earlier run may still have its server running.
if [[ -d "$state/wine" ]]; then
    WINEPREFIX="$state/wine" /usr/lib/wine/wineserver -k 2> /dev/null || true
fi
rm -rf "$state"
mkdir -p "$state"

xvfb_pid=""
cleanup() {
    WINEPREFIX="$state/wine" /usr/lib/wine/wineserver -k 2> /dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null || true
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the file.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$state/display-number" > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -s "$state/display-number" ]] && break
    sleep 0.1
done
echo ":$(tr -d '[:space:]' < "$state/display-number")" > "$state/display"

# The first Wine process boots the prefix; done here, with every stream
# detached, so that no test pays for it and CTest's pipes stay free.
started=$(date +%s)
"$root/scripts/wine-run.sh" "$state" cmd.exe /c exit 0 < /dev/null > /dev/null 2>&1 || true
echo "Wine prefix ready in $(($(date +%s) - started)) s"

# One test at a time: a prefix has one registry, and the tests' temporary
# homes redirect the shell's folders there (tests/support/TemporaryHome).
ctest --test-dir "$build" --output-on-failure "$@"
