#!/usr/bin/env bash
# Medians of the start-up benchmark: the self-check step alone, the dialog
# layouts alone, then the start to the first idle event, the first painted
# frame and the first activation under a virtual display, with and without the step.
# Usage: bench_startup.sh path/to/bench_startup [starts]
set -euo pipefail
exe="$1"; starts="${2:-9}"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME="$work/home"; mkdir -p "$HOME"
export LIBGL_ALWAYS_SOFTWARE=1 GSETTINGS_BACKEND=memory
"$exe" step 500
xvfb-run -a "$exe" resources
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for mode in with without; do
  for i in $(seq 1 "$starts"); do
    xvfb-run -a "$exe" "$mode" 2>/dev/null > "$work/run.$i"
  done
  for figure in startup_to_idle_ms startup_to_first_paint_ms startup_to_first_activation_ms; do
    cat "$work"/run.* | awk -v f="$figure" '$1 == f {print $3}' | median |
      xargs printf "$figure %s median %s over $starts starts\n" "$mode"
  done
  rm -f "$work"/run.*
done
