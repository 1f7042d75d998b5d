#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. With
# VELMORA_WINDOWS=1 it also cross-builds the Windows programs (MinGW-w64) and
# runs their tests under Wine, before the Linux tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"

# The Windows build and its tests under Wine come before the Linux tests,
# so that CTest's Linux summary ends the run; a Windows failure still fails
# it.
windows_status=0
if [[ "${VELMORA_WINDOWS:-0}" == 1 ]]; then
    { "$root/scripts/build-windows.sh" && "$root/scripts/test-windows.sh"; } || windows_status=$?
fi
if [[ $windows_status -ne 0 ]]; then
    echo "The Windows build or its tests failed (status $windows_status)" >&2
fi

cd "$build"
ctest --output-on-failure --parallel "$(nproc)"
exit "$windows_status"
