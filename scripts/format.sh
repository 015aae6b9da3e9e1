#!/usr/bin/env bash
# The code's one layout, as .clang-format describes it, kept by Debian's clang-format.
#   bash scripts/format.sh          rewrites every C++ file of the repository that differs
#   bash scripts/format.sh --check  lists the files that differ and fails if there is one
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
command -v clang-format >/dev/null || { echo "clang-format is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  # --dry-run names every line it would change; one line a file is enough here.
  bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file --dry-run 2>&1 \
          | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
  if [ -n "$bad" ]; then
    echo "these files are not in the code's layout (bash scripts/format.sh rewrites them):" >&2
    echo "$bad" >&2
    exit 1
  fi
  echo "layout: ${#files[@]} files as .clang-format says"
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
fi
