#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster on loopback for the tests.
#   pg-test-server.sh start DIR   -> prints the environment for the tests
#   pg-test-server.sh stop DIR
set -euo pipefail
cmd=$1 dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" = 0 ] && chown postgres:postgres "$dir"
  pw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  as_pg "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    --no-sync -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  # A random loopback port; another try when it is taken. The journal of changes is kept to what
  # a crash needs and checkpointed early: the suite writes several gigabytes through it.
  for attempt in 1 2 3 4 5 6; do
    port=$((20000 + RANDOM % 30000))
    if as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 -c max_locks_per_transaction=1024 -c wal_level=minimal -c max_wal_senders=0 -c max_wal_size=192MB -c min_wal_size=32MB" \
        start >/dev/null 2>&1; then
      break
    fi
    [ "$attempt" = 6 ] && { cat "$dir/server.log" >&2; exit 1; }
  done
  as_pg "$bin/psql" -h "$dir" -p "$port" -U postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE sumvera_test LOGIN CREATEDB PASSWORD '$pw'" \
    -c "CREATE DATABASE sumvera_test OWNER sumvera_test" >/dev/null
  as_pg "$bin/psql" -h "$dir" -p "$port" -U postgres -q -d sumvera_test -v ON_ERROR_STOP=1 \
    -c "CREATE EXTENSION citext SCHEMA public" >/dev/null
  echo "export SUMVERA_TEST_PGHOST=127.0.0.1 SUMVERA_TEST_PGPORT=$port SUMVERA_TEST_PGDATABASE=sumvera_test SUMVERA_TEST_PGUSER=sumvera_test SUMVERA_TEST_PGPASSWORD=$pw"
  ;;
stop)
  [ -d "$dir/data" ] && as_pg "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
esac
