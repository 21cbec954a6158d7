#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR, BUILD_TYPE, WERROR and DEBUG_FLAGS may be set
# by the caller). A tree configured before keeps what it was configured with unless the caller
# sets it again, so that building one target never turns a debug tree into another kind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$root/build}
args=()
if [ -f "$dir/CMakeCache.txt" ]; then
  [ -n "${BUILD_TYPE:-}" ] && args+=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE")
  [ -n "${WERROR:-}" ] && args+=(-DSUMVERA_WERROR="$WERROR")
else
  args+=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DSUMVERA_WERROR="${WERROR:-OFF}")
fi
[ -n "${DEBUG_FLAGS:-}" ] && args+=(-DCMAKE_CXX_FLAGS_DEBUG="$DEBUG_FLAGS")
cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
# Targets may be named (the run script builds only the programs); none builds everything.
cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"}
