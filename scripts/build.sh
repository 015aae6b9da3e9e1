#!/usr/bin/env bash
# Configures and builds into build/ (Release, no debug info), or into $MORVANE_BUILD_DIR; the
# program at -O3, or at the optimisation $MORVANE_OPTIMIZE names (e.g. -O1).
#   build.sh [cmake options...] [-- targets...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${MORVANE_BUILD_DIR:-$root/build}"
opts=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  opts+=("$1"); shift
done
# The program at the build type's optimisation (-O3) unless MORVANE_OPTIMIZE names another
# (the test command sets -O1 for itself and what it runs), so that a build folder the test
# command used builds the program as usual again when built otherwise.
optimize=("-DMORVANE_OPTIMIZE=${MORVANE_OPTIMIZE:-}")
for o in "${opts[@]}"; do
  case "$o" in -DMORVANE_OPTIMIZE=*) optimize=() ;; esac
done
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${optimize[@]}" "${opts[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"
else
  cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
fi
