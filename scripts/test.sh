#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL and runs every test
# against SQLite and PostgreSQL, then every benchmark at a small size so that none rots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Includes only reach down the layers, and every source file is formatted.
python3 "$root/scripts/check-layers.py" "$root"
"$root/scripts/check-format.sh"
# Line tables only: a failing test still shows file and line, and the build takes 5 GB of
# disk instead of 17 GB (every test links the layers whole).
WERROR=${WERROR:-ON} BUILD_TYPE=${BUILD_TYPE:-Debug} DEBUG_FLAGS=${DEBUG_FLAGS:--g1} "$root/scripts/build.sh"

pgdir=$(mktemp -d /tmp/sumvera-pg.XXXXXX)
# The tests' scratch files (their SQLite companies among them) on a memory file system
# where it has room: a commit there waits for no disk flush, which is most of a test's time.
scratch=
shm_free=$(df --output=avail -k /dev/shm 2>/dev/null | tail -1 | tr -d ' ' || true)
if [[ "$shm_free" =~ ^[0-9]+$ ]] && ((shm_free > 4 * 1024 * 1024)); then
  scratch=$(mktemp -d /dev/shm/sumvera-tests.XXXXXX)
fi
# An X display of its own for the tests that look at what reaches a real window system (the
# rest run offscreen).
xvfb_pid=
if command -v Xvfb >/dev/null; then
  for n in $(seq 90 99); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
    Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
fi
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  "$root/scripts/pg-test-server.sh" stop "$pgdir"
  if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT
eval "$("$root/scripts/pg-test-server.sh" start "$pgdir")"
export CI=${CI:-true}   # database tests fail rather than skip when a server is missing
export QT_QPA_PLATFORM=offscreen
set +e
TMPDIR=${scratch:-${TMPDIR:-/tmp}} ctest --test-dir "$root/build" -j "$(nproc)" --output-on-failure --timeout 300 \
  | tee "$root/build/ctest-output.log"
rc=${PIPESTATUS[0]}
set -e
# The ten slowest tests of this run, so that a slow one is seen before the run outgrows its limit.
echo "Slowest tests:"
python3 "$root/scripts/slowest-tests.py" "$root/build/ctest-output.log" 10 || true
((rc == 0)) || exit "$rc"
"$root/build/bin/sumvera-bench" --size small
