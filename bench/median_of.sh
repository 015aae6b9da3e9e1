#!/usr/bin/env bash
# Runs a benchmark several times and gives, for every line it prints with a ratio, the median
# ratio of the runs with the least and the most: the figures the README's table quotes.
#   bench/median_of.sh RUNS COMMAND [ARGS...]
# e.g. taskset -c 6,7 bench/median_of.sh 5 build/bench/bench_tcplib --size-mb=128
# A line's label is its text up to the first colon (the case: kind, size) with the figures
# after it taken out, so one case of every run is one label; the runs' own lines are kept in
# the file the last line names.
set -euo pipefail
runs=$1
shift
log=$(mktemp /tmp/median_of.XXXXXX)
for ((i = 1; i <= runs; i++)); do
  "$@" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' | grep -E 'ratio [0-9.]+' >>"$log" || true
done
awk '
  {
    match($0, /ratio [0-9.]+/)
    r = substr($0, RSTART + 6, RLENGTH - 6) + 0
    # What stands before the first colon names the case (kind, size) and is kept; the
    # figures after it are taken out.
    c = index($0, ":")
    rest = c ? substr($0, c) : $0
    gsub(/[0-9]+(\.[0-9]+)?/, "#", rest)
    label = (c ? substr($0, 1, c - 1) : "") rest
    if (!(label in n)) order[++labels] = label
    v[label, ++n[label]] = r
    line[label] = $0
  }
  END {
    for (k = 1; k <= labels; k++) {
      l = order[k]
      m = n[l]
      for (i = 1; i <= m; i++) s[i] = v[l, i]
      for (i = 2; i <= m; i++) { x = s[i]; for (j = i - 1; j >= 1 && s[j] > x; j--) s[j + 1] = s[j]; s[j + 1] = x }
      printf "median of %d: ratio %.2f (%.2f-%.2f) | last: %s\n", m, s[int((m + 1) / 2)], s[1], s[m], line[l]
    }
  }' "$log"
echo "runs kept in $log"
