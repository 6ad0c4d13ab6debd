#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache shared between clones).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="${BRENVIK_BUILD_DIR:-$root/build}"
start=$(date +%s)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BRENVIK_BUILD_TYPE:-RelWithDebInfo}" ${BRENVIK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "${BRENVIK_JOBS:-$(nproc)}"
echo "build: $(( $(date +%s) - start )) s"
