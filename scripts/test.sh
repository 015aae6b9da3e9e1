#!/usr/bin/env bash
# Installs what is missing, builds (warnings are errors) and runs every test with ctest,
# the database suites on SQLite and on a throwaway local PostgreSQL server.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" || exit 1
bash "$root/scripts/build.sh" -DMORVANE_WERROR=ON || exit 1

source "$root/scripts/pg.sh"
trap pg_stop EXIT
pg_start || { echo "could not start the PostgreSQL test server" >&2; exit 1; }
# With the server up every PostgreSQL suite must run: a missing server fails, never skips.
export MORVANE_PG_REQUIRED=1

cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
