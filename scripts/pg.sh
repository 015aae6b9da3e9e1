# Throwaway PostgreSQL cluster on a loopback port, for the tests. Source this file, then
# pg_start (exports MORVANE_PG_DSN) and pg_stop (stops it and removes its folder). Arguments
# of pg_start are further server options ("-c name=value"). The cluster lies in $PG_BASE
# where set (/tmp otherwise).

pg_bin() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  echo "$d"
}

pg_start() {
  local bin port as=() extra="$*"
  bin=$(pg_bin) || return 1
  PG_DIR=$(mktemp -d "${PG_BASE:-/tmp}/morvane-pg.XXXXXX")
  # The server refuses to run as root: run it as the postgres user then.
  if [ "$(id -u)" = 0 ]; then
    chown postgres: "$PG_DIR"
    as=(runuser -u postgres --)
  fi
  "${as[@]}" "$bin/initdb" -D "$PG_DIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log" 2>&1 \
    || { cat "$PG_DIR/initdb.log" >&2; return 1; }
  for port in $(seq 54329 54399); do
    if "${as[@]}" "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 30 \
        -o "-p $port -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 $extra" \
        start >/dev/null 2>&1; then
      PG_PORT=$port
      export MORVANE_PG_DSN="host=127.0.0.1 port=$port user=postgres dbname=postgres"
      echo "PostgreSQL test server on 127.0.0.1:$port"
      return 0
    fi
  done
  cat "$PG_DIR/server.log" >&2
  return 1
}

pg_stop() {
  [ -n "${PG_DIR:-}" ] || return 0
  local bin as=()
  bin=$(pg_bin) || true
  [ "$(id -u)" = 0 ] && as=(runuser -u postgres --)
  "${as[@]}" "$bin/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
  PG_DIR=
}
