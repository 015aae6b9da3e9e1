#!/usr/bin/env bash
# Installs what is missing, builds (warnings are errors) and runs every test with ctest,
# the database suites on SQLite and on a throwaway local PostgreSQL server.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" || exit 1
# Every C++ file in the one layout .clang-format describes (scripts/format.sh rewrites them).
bash "$root/scripts/format.sh" --check || exit 1
# The program's libraries at -O1 here (a third less compile work than -O3; the tests do not
# measure speed), this script's builds and those of what it runs alike; every other build
# (run.sh, scripts/build.sh by hand, the benchmarks measured) stays at -O3.
export MORVANE_OPTIMIZE=-O1
# Everything the tests run, the benchmarks too (ctest runs each once at a small size: the
# smoke_* entries).
bash "$root/scripts/build.sh" -DMORVANE_WERROR=ON -- mv_tested || exit 1

# The server edition as `run.sh --server` builds it (the database layer again for the server,
# build/server/libmvdb.so: its one file that knows the kind compiled again, the rest of the
# layer's objects shared with the build above), then started on a server that refuses: it must go for that server, where the file
# edition would make its database file.
server_edition_check() {
  local t0 dir pid i
  t0=$(date +%s)
  bash "$root/scripts/run.sh" --server --build-only >/dev/null || return 1
  echo "server edition built in $(( $(date +%s) - t0 )) s"
  dir=$(mktemp -d)
  QT_QPA_PLATFORM=offscreen MORVANE_REGISTRY="$dir/Morvane.reg" \
    timeout 180 bash "$root/scripts/run.sh" --server 127.0.0.1:1 >"$dir/out" 2>&1 &
  pid=$!
  for i in $(seq 180); do
    grep -q 'server connection: .*127\.0\.0\.1.*port 1' "$dir/out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  if ! grep -q 'server connection: .*127\.0\.0\.1.*port 1' "$dir/out"; then
    echo "the server edition did not go for its server:" >&2; cat "$dir/out" >&2; rm -rf "$dir"; return 1
  fi
  echo "server edition started and went for its server"
  rm -rf "$dir"
}
server_edition_check || { echo "server edition check failed" >&2; exit 1; }

# The server's cluster and the suites' own files (every database file, archive and package
# they write lies under $TMPDIR) go to memory where the machine has a memory-backed folder
# with room (a run keeps about 250 MB there at most): on a disk every database a suite makes,
# drops and writes goes through the file system's journal and write-back. On two cores the
# tests took 12% less time so (502 s against 571, eight at once).
scratch=
shm_free=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
if [ "${shm_free:-0}" -ge 2097152 ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
  # A short name: a file transfer case announces a path in a test's folder, which must fit
  # the protocol's 40 bytes (as one under /tmp does).
  scratch=$(mktemp -d /dev/shm/mvXXXXXX 2>/dev/null) || scratch=
fi
if [ -n "$scratch" ]; then
  # The server's user reaches its cluster in the folder.
  chmod 755 "$scratch"
  export PG_BASE="$scratch" TMPDIR="$scratch"
fi

source "$root/scripts/pg.sh"
trap 'pg_stop; [ -z "$scratch" ] || rm -rf "$scratch"' EXIT
# The suites make and drop thousands of small databases and need nothing of the server's
# background work: no autovacuum, no query compilation, the least write-ahead log, a small
# buffer pool (every database dropped and every checkpoint walks all of it) and no line a
# checkpoint. On two cores the longest suites took 13% less time so, the server 17% less CPU.
# The benchmarks measured by hand start the server as it comes.
pg_start -c autovacuum=off -c jit=off -c wal_level=minimal -c max_wal_senders=0 -c shared_buffers=32MB -c log_checkpoints=off \
  || { echo "could not start the PostgreSQL test server" >&2; exit 1; }
# With the server up every PostgreSQL suite must run: a missing server fails, never skips.
export MORVANE_PG_REQUIRED=1

# The suites wait part of their time (on the server, their files, their peers): two at once a
# core keep the cores busy (under 1% idle), where more only share the caches among more
# processes: on two cores the tests took 453 s four at once, 479 s six and 502 s eight.
jobs=$(( $(nproc) * 2 ))
cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$jobs}" "$@"
