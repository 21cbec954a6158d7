#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL and runs every test
# against SQLite and PostgreSQL, then every benchmark at a small size so that none rots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Includes only reach down the layers, and every source file is formatted.
python3 "$root/scripts/check-layers.py" "$root"
"$root/scripts/check-format.sh"
WERROR=${WERROR:-ON} BUILD_TYPE=${BUILD_TYPE:-Debug} "$root/scripts/build.sh"

pgdir=$(mktemp -d /tmp/sumvera-pg.XXXXXX)
trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
eval "$("$root/scripts/pg-test-server.sh" start "$pgdir")"
export CI=${CI:-true}   # database tests fail rather than skip when a server is missing
export QT_QPA_PLATFORM=offscreen
set +e
ctest --test-dir "$root/build" -j "$(nproc)" --output-on-failure --timeout 300 \
  | tee "$root/build/ctest-output.log"
rc=${PIPESTATUS[0]}
set -e
# The ten slowest tests of this run, so that a slow one is seen before the run outgrows its limit.
echo "Slowest tests:"
python3 "$root/scripts/slowest-tests.py" "$root/build/ctest-output.log" 10 || true
((rc == 0)) || exit "$rc"
"$root/build/bin/sumvera-bench" --size small
