#!/bin/sh
# Checks what was built for a library without windows, after its layer program is linked:
#   MorvaneLayerCheck.sh <library name> <build folder> <allowed links file> <symbols cache>
#                        <layer program> <library file> objects=<object>|<object>...
#                        loaders=<object path allowed to load by name>|...
#                        <widget library file>... -- <Qt library file>...
# (the Qt library files: the modules a library without windows may link, whose symbols some
# widget library exports again and which therefore name no widget)
# The configure step reads what CMake was told; this reads the files the linker wrote, so a
# widget library brought in by a spelling the configure step does not know (a linker option,
# an alias, a linker script, a library in between) or a widget call the link was told to let
# pass is still seen:
#  - every library the layer program and the library load, as the loader finds them, and every
#    library each one made here asks for (NEEDED), is on the allowed list;
#  - the loader finds every library and every symbol (ldd -r);
#  - no symbol the library's own objects leave undefined is one that a widget library defines
#    and Qt's allowed modules do not;
#  - no object of the library calls a loader (dlopen, dlsym, QLibrary, QPluginLoader,
#    QMetaObject::invokeMethod by a method's name) but the object of a file allowed to load a
#    library by name (its path ends in one of the loaders given): what is found that way no
#    link and no symbol shows, and a second file of a library allowed one load may not make
#    another.
# Exits 1 with the reasons, naming the library.
set -u
name=$1 build=$2 allowed=$3 cache=$4 program=$5 library=$6 objects=${7#objects=} loaders=${8#loaders=}
shift 8
widgets=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do widgets="$widgets $1"; shift; done
[ $# -gt 0 ] && shift

fail=""
note() { fail="${fail}  $1
"; }

is_allowed() {
  # "libQt6Core.so.6" -> "libQt6Core", in the shell alone (this runs for every library asked for)
  b=${1##*/}
  while :; do
    case "$b" in *.[0-9] | *.[0-9][0-9] | *.[0-9][0-9][0-9]) b=${b%.*} ;; *) break ;; esac
  done
  b=${b%.so}
  b=${b%.a}
  while IFS= read -r pattern; do
    [ -n "$pattern" ] || continue
    # shellcheck disable=SC2254
    case "$b" in $pattern) return 0 ;; esac
  done <"$allowed"
  return 1
}

case "$library" in *.a) shared=no ;; *) shared=yes ;; esac
loaded=$program
[ "$shared" = yes ] && loaded="$loaded $library"

# The loader's view: every library loaded, every symbol bound.
made=""
for f in $loaded; do
  out=$(LC_ALL=C ldd -r "$f" 2>&1)
  # (A sanitized shared library leaves its runtime's symbols to the program that loads it.)
  printf '%s\n' "$out" | grep -E 'not found|undefined symbol' | grep -vE 'undefined symbol: _*(asan|ubsan|lsan|tsan|sanitizer)_' |
    while IFS= read -r line; do printf '%s\n' "${f##*/}: $line"; done >"$cache.$$.missing"
  while IFS= read -r line; do note "$line"; done <"$cache.$$.missing"
  rm -f "$cache.$$.missing"
  for lib in $(printf '%s\n' "$out" | sed -n 's/^[[:space:]]*\([^[:space:]]*\) => \([^[:space:]]*\) .*/\2/p'); do
    case "$lib" in "$build"/*) made="$made $lib" ;; esac
  done
done

# What the program and each library made here ask for.
for f in $loaded $made; do
  for needed in $(LC_ALL=C readelf -dW "$f" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    is_allowed "$needed" || note "${f##*/} asks for $needed, which a library without windows may not link"
  done
done

# The symbols the widget libraries define (and Qt's allowed modules do not), sorted once.
defined() { [ $# -gt 0 ] && nm -D --defined-only -P "$@" 2>/dev/null | awk '{ sub(/@.*/, "", $1); print $1 }' | LC_ALL=C sort -u; }
if [ ! -s "$cache" ] && [ -n "$widgets" ]; then
  # shellcheck disable=SC2086
  defined $widgets >"$cache.$$.widgets"
  defined "$@" >"$cache.$$.allowed"
  LC_ALL=C comm -23 "$cache.$$.widgets" "$cache.$$.allowed" >"$cache.$$"
  rm -f "$cache.$$.widgets" "$cache.$$.allowed"
  mv -f "$cache.$$" "$cache"
fi
# What the library's own objects leave undefined.
if [ "$shared" = yes ]; then
  nm -D -u -P "$library" 2>/dev/null
else
  nm -u -P "$library" 2>/dev/null
fi | awk 'NF >= 2 { sub(/@.*/, "", $1); print $1 }' | LC_ALL=C sort -u >"$cache.$$.undefined"
if [ -s "$cache" ]; then
  calls=$(LC_ALL=C comm -12 "$cache.$$.undefined" "$cache" | head -n 5)
  for s in $calls; do
    note "${library##*/} calls $(printf '%s\n' "$s" | c++filt), which a widget library defines"
  done
fi
# The loaders among undefined symbols given on stdin, demangled.
loader_calls() {
  c++filt | grep -E '^(dlopen|dlmopen|dlsym|dlvsym)$|^QLibrary::|^QPluginLoader::|^QMetaObject::invokeMethod(Impl)?\(QObject\*, char const\*' |
    head -n 5
}
if [ -z "$objects" ]; then
  loader_calls <"$cache.$$.undefined" >"$cache.$$.loads"
  while IFS= read -r s; do
    note "${library##*/} calls $s, which reaches code by name at run time, past every link"
  done <"$cache.$$.loads"
else
  # Object by object: the object of a file allowed to load by name may call a loader, no other.
  printf '%s\n' "$objects" | tr '|' '\n' >"$cache.$$.objects"
  while IFS= read -r obj; do
    [ -n "$obj" ] || continue
    at=$(printf '%s\n' "$obj" | sed 's#/\./#/#g')
    allowed_here=no
    for a in $(printf '%s\n' "$loaders" | tr '|' ' '); do
      case "$at" in */"$a") allowed_here=yes ;; esac
    done
    [ "$allowed_here" = yes ] && continue
    nm -u -P "$obj" 2>/dev/null | awk 'NF >= 2 { sub(/@.*/, "", $1); print $1 }' | LC_ALL=C sort -u | loader_calls >"$cache.$$.loads"
    while IFS= read -r s; do
      note "${obj##*/} of ${library##*/} calls $s, which reaches code by name at run time, past every link (only the file allowed to load by name may)"
    done <"$cache.$$.loads"
  done <"$cache.$$.objects"
  rm -f "$cache.$$.objects"
fi
rm -f "$cache.$$.loads" "$cache.$$.undefined"

if [ -n "$fail" ]; then
  printf '%s is a library without windows, but what was built reaches a widget or loads code by name:\n%s' "$name" "$fail" >&2
  printf 'Move what needs a widget to the windows library, or hand the message back as a result.\n' >&2
  exit 1
fi
exit 0
