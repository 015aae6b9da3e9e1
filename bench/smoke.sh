#!/usr/bin/env bash
# Runs a benchmark once, at the small size its arguments give, as a test (ctest's smoke_*
# entries, bench/CMakeLists.txt): it fails where the benchmark exits with an error or one of
# its cases stops on its own checks (Google Benchmark prints "ERROR OCCURRED" for a case that
# skipped with an error). The figures it prints are not judged: one run at a small size on a
# busy machine says nothing about speed.
#   bench/smoke.sh BENCHMARK [ARGS...]
# Without MORVANE_PG_DSN a case that stops for want of a server is no failure (exit 77, which
# ctest reports as skipped), unless MORVANE_PG_REQUIRED is set, as the test command sets it.
set -uo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
rc=$?
cat "$out"
if [ "$rc" -ne 0 ]; then
  echo "smoke run failed: $1 exited with $rc" >&2
  exit 1
fi
errors=$(grep -a 'ERROR OCCURRED' "$out")
no_server=""
if [ -z "${MORVANE_PG_DSN:-}" ] && [ -z "${MORVANE_PG_REQUIRED:-}" ]; then
  no_server=$(grep -a 'MORVANE_PG_DSN not set' <<<"$errors")
  errors=$(grep -av 'MORVANE_PG_DSN not set' <<<"$errors")
fi
if [ -n "$errors" ]; then
  echo "smoke run failed: cases of $1 stopped on an error:" >&2
  echo "$errors" >&2
  exit 1
fi
if [ -n "$no_server" ]; then
  echo "the PostgreSQL cases of $1 did not run: MORVANE_PG_DSN is not set" >&2
  exit 77
fi
exit 0
