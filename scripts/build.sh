#!/usr/bin/env bash
# Configures (once) and builds everything into build/ at the project root.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" > /dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
