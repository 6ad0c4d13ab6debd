#!/usr/bin/env bash
# Medians of the start-up benchmark: the self-check step alone, then the start to
# the first idle event under a virtual display, with and without the step.
# Usage: bench_startup.sh path/to/bench_startup [starts]
set -euo pipefail
exe="$1"; starts="${2:-9}"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME="$work/home"; mkdir -p "$HOME"
export LIBGL_ALWAYS_SOFTWARE=1 GSETTINGS_BACKEND=memory
"$exe" step 500
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for mode in with without; do
  for i in $(seq 1 "$starts"); do
    xvfb-run -a "$exe" "$mode" 2>/dev/null | awk '/^startup_to_idle_ms/ {print $3}'
  done | median | xargs printf "startup_to_idle_ms %s median %s over $starts starts\n" "$mode"
done
