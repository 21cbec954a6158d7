#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR, BUILD_TYPE, WERROR and DEBUG_FLAGS may be set
# by the caller).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DSUMVERA_WERROR="${WERROR:-OFF}" \
  ${DEBUG_FLAGS:+-DCMAKE_CXX_FLAGS_DEBUG="$DEBUG_FLAGS"} >/dev/null
# Targets may be named (the run script builds only the programs); none builds everything.
cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"}
