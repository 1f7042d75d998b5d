#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instrument.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"
exec "$root/scripts/start.sh" "$@"
