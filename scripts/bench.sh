#!/usr/bin/env bash
# Installs what is missing, builds the benchmark program optimised (build-release/), starts
# a throw-away PostgreSQL and runs every benchmark at full size on SQLite and PostgreSQL.
# Arguments go to the program: --only search, --engine sqlite, --size small, --list,
# --company-folder /dev/shm (the SQLite companies on a memory file system).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
BUILD_DIR="$root/build-release" BUILD_TYPE=Release "$root/scripts/build.sh" sumvera-bench

pgdir=$(mktemp -d /tmp/sumvera-pg.XXXXXX)
trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
eval "$("$root/scripts/pg-test-server.sh" start "$pgdir")"
export QT_QPA_PLATFORM=offscreen
"$root/build-release/bin/sumvera-bench" --size full "$@"
