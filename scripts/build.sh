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
# Configured only when asked for a setting the folder was not configured with (the cache keeps
# every setting given before): an edited build file makes the build itself run the configure
# step again, and a whole configure costs about as much as compiling a file (the test command
# builds four times over). The stamp lists the settings given, one a line, the last of each.
args=(-G Ninja -DCMAKE_BUILD_TYPE=Release "${optimize[@]}" "${opts[@]}")
stamp="$dir/.mv-configured-with"
configure=0
[ -f "$dir/build.ninja" ] && [ -f "$stamp" ] || configure=1
for a in "${args[@]}"; do
  grep -qxF -- "$a" "$stamp" 2>/dev/null || configure=1
done
if [ "$configure" = 1 ]; then
  kept=$(cat "$stamp" 2>/dev/null || true)
  rm -f "$stamp"
  cmake -S "$root" -B "$dir" "${args[@]}" >/dev/null
  for a in "${args[@]}"; do
    case "$a" in -D*=*) kept=$(grep -vF -- "${a%%=*}=" <<<"$kept" || true) ;; esac
  done
  { [ -z "$kept" ] || printf '%s\n' "$kept"; printf '%s\n' "${args[@]}"; } | sort -u >"$stamp"
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"
else
  cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
fi
