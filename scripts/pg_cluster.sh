# Sourced: starts and stops a private PostgreSQL cluster on a free local port.
# Exports HOTEL_TEST_PG_HOST, _PORT, _USER and _PASSWORD for the tests.

pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

pg_free_port() {
  local port
  for port in $(seq 55432 55532); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"; return 0
    fi
  done
  return 1
}

pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_cluster_start() {
  PG_DIR=$(mktemp -d /tmp/hotel-pg.XXXXXX)
  chmod 755 "$PG_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres "$PG_DIR"
  export HOTEL_TEST_PG_PASSWORD="t$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  export HOTEL_TEST_PG_USER=$([ "$(id -u)" -eq 0 ] && echo postgres || id -un)
  export HOTEL_TEST_PG_HOST=127.0.0.1
  HOTEL_TEST_PG_PORT=$(pg_free_port)
  export HOTEL_TEST_PG_PORT
  local pwfile="$PG_DIR/pw"
  (umask 077; printf '%s\n' "$HOTEL_TEST_PG_PASSWORD" > "$pwfile")
  [ "$(id -u)" -eq 0 ] && chown postgres "$pwfile"
  pg_as_owner "$pg_bin/initdb" -D "$PG_DIR/data" -U "$HOTEL_TEST_PG_USER" -E UTF8 --locale=C.UTF-8 \
    --auth=scram-sha-256 --pwfile="$pwfile" >/dev/null
  rm -f "$pwfile"
  pg_as_owner "$pg_bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/log" -w -o \
    "-p $HOTEL_TEST_PG_PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
  echo "PostgreSQL test cluster on port $HOTEL_TEST_PG_PORT"
}

pg_cluster_stop() {
  [ -n "${PG_DIR:-}" ] || return 0
  pg_as_owner "$pg_bin/pg_ctl" -D "$PG_DIR/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
}
