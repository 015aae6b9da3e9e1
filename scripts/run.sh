#!/usr/bin/env bash
# Installs what is missing, builds, and starts Morvane.
#
#   bash scripts/run.sh                        the file edition, on the embedded SQLite database
#                                              in the working folder run/
#   bash scripts/run.sh --server [host:port]   the server edition, on a PostgreSQL server, in the
#                                              working folder run-server/; without a server named,
#                                              on a local server of its own, made and started here
#   bash scripts/run.sh --server --build-only  builds the server edition and stops
#
# Other arguments go to the program. MORVANE_REGISTRY names the desktop's settings file
# (run/Morvane.reg, run-server/Morvane.reg); a second desktop on this computer is a second
# settings file.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

edition=file
server=""
build_only=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --server)
      edition=server
      if [ $# -gt 1 ] && [[ "$2" != -* ]]; then server="$2"; shift; fi ;;
    --build-only) build_only=1 ;;
    *) args+=("$1") ;;
  esac
  shift
done

# A settings file named relative to where the command was given stays that file after the
# program changes to its working folder.
[ -z "${MORVANE_REGISTRY:-}" ] || export MORVANE_REGISTRY="$(realpath -m -- "$MORVANE_REGISTRY")"

bash "$root/scripts/setup.sh"
# The server edition is the program built with -DMORVANE_DB_KIND=SERVER, and that choice
# reaches one file of the database layer (the library mvdb) only. So the build makes that
# library again for the server, as build/server/libmvdb.so (the target mvdb_server: that one
# file compiled again, every other object shared), and the program of build/ runs with it.
targets=(Morvane)
[ "$edition" = file ] || targets+=(mvdb_server)
bash "$root/scripts/build.sh" -- "${targets[@]}"
prog="$root/build/bin/Morvane"

if [ "$edition" = file ]; then
  [ "$build_only" = 1 ] && exit 0
  mkdir -p "$root/run"
  cd "$root/run"
  export MORVANE_REGISTRY="${MORVANE_REGISTRY:-$root/run/Morvane.reg}"
  exec "$prog" "${args[@]}"
fi

libs="$root/build/server"
[ -f "$libs/libmvdb.so" ] || { echo "服务器版的数据库层没有生成：$libs/libmvdb.so" >&2; exit 1; }
[ "$build_only" = 1 ] && exit 0

work="$root/run-server"
mkdir -p "$work"
export MORVANE_REGISTRY="${MORVANE_REGISTRY:-$work/Morvane.reg}"
user=""
password=""

# Without a server named, the desktop works on a local server of its own: the PostgreSQL
# cluster "morvane" (Debian's pg_createcluster; pg_lsclusters lists it), made on first use,
# started when it is down, with a login "morvane" that may create databases (CREATEDB).
if [ -z "$server" ]; then
  version=$(ls /usr/lib/postgresql 2>/dev/null | sort -V | tail -n 1)
  [ -n "$version" ] || { echo "没有找到 PostgreSQL 服务器程序" >&2; exit 1; }
  cluster() { pg_lsclusters -h 2>/dev/null | awk -v v="$version" '$1 == v && $2 == "morvane"'; }
  login_needed=0
  if [ -z "$(cluster)" ]; then
    [ "$(id -u)" = 0 ] || { echo "需要 root 权限建立本机数据库服务器" >&2; exit 1; }
    echo "建立本机数据库服务器 PostgreSQL $version/morvane"
    pg_createcluster "$version" morvane -- --auth-local=peer --auth-host=scram-sha-256 >/dev/null
    login_needed=1
  fi
  if [ "$(cluster | awk '{print $4}')" != online ]; then
    pg_ctlcluster "$version" morvane start
  fi
  port=$(cluster | awk '{print $3}')
  server="127.0.0.1:$port"
  user=morvane
  # The login's password, made once; every desktop of this computer takes it from here.
  pwfile="$work/local-server.pw"
  [ -s "$pwfile" ] || { login_needed=1; (umask 077; head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$pwfile"); }
  if [ "$login_needed" = 1 ]; then
    pw=$(cat "$pwfile")
    runuser -u postgres -- psql -q -X -p "$port" -d postgres -v ON_ERROR_STOP=1 <<SQL >/dev/null
select case when exists (select 1 from pg_roles where rolname = 'morvane')
            then 'alter role morvane login createdb password ''$pw'''
            else 'create role morvane login createdb password ''$pw''' end \gexec
SQL
  fi
  password=$(cat "$pwfile")
  echo "本机数据库服务器：$server，用户 morvane，口令在 $pwfile"
fi

# A desktop without settings yet starts with the server (and, on the local server, its login)
# filled in; the connection dialog shows them, and asks for the start period and the company
# name when the database is still to be made. What is saved later is the dialog's.
if [ ! -s "$MORVANE_REGISTRY" ]; then
  mkdir -p "$(dirname "$MORVANE_REGISTRY")"
  (
    umask 077
    {
      printf '; Morvane desktop settings\n\n'
      printf '[HKEY_LOCAL_MACHINE\\Software\\Quarn\\Morvane]\n\n'
      printf '[HKEY_LOCAL_MACHINE\\Software\\Quarn\\Morvane\\DBConfig]\n'
      printf '"DBServerName"="%s"\n"DBType"="1"\n' "$server"
      # With its login known, the database is named too, so that the dialog knows at once
      # whether it is still to be made.
      [ -z "$user" ] || printf '"DBName"="QuarnCL"\n"UserName"="%s"\n"UserPassword"="%s"\n' "$user" "$password"
    } >"$MORVANE_REGISTRY"
  )
fi

cd "$work"
# The server's database layer comes before the one beside the program.
export LD_LIBRARY_PATH="$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
exec "$prog" "${args[@]}"
