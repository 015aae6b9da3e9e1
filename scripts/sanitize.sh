#!/usr/bin/env bash
# Installs what is missing, builds into build-asan with AddressSanitizer and
# UndefinedBehaviorSanitizer (no precompiled headers: the folder stays small) and runs every
# test there, the PostgreSQL suites on a throwaway local server. Any finding fails the run.
# Much slower than the plain test command: kept out of CI, run before a release.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" || exit 1
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_WERROR=ON \
  -DMORVANE_SANITIZE=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DMORVANE_BUILD_BENCH=OFF >/dev/null || exit 1
cmake --build "$root/build-asan" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" || exit 1

source "$root/scripts/pg.sh"
trap pg_stop EXIT
pg_start || { echo "could not start the PostgreSQL test server" >&2; exit 1; }
export MORVANE_PG_REQUIRED=1
# Qt's own allocations that live until the process ends are not the question here.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@"
