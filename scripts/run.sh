#!/usr/bin/env bash
# Installs what is missing, builds, and starts Morvane on the embedded SQLite database in
# the working folder run/ (created on first start).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" -- Morvane
prog="$root/build/bin/Morvane"
mkdir -p "$root/run"
cd "$root/run"
export MORVANE_REGISTRY="${MORVANE_REGISTRY:-$root/run/Morvane.reg}"
exec "$prog" "$@"
