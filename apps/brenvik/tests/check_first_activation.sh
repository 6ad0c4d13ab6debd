#!/usr/bin/env bash
# The real program under a virtual display with a fresh user folder: it must
# reach its first activation (the log line), and leaves a screenshot of the
# screen in the current folder for a person to look at. Ended by its process id.
set -euo pipefail
exe="$1"; shot="${2:-$PWD/first_activation.png}"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME="$work/home"; mkdir -p "$HOME"
export LIBGL_ALWAYS_SOFTWARE=1
log="$HOME/.Brenvik/brenvik_log.txt"
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  "$1" & pid=$!
  for i in $(seq 1 600); do
    if grep -q "CMainFrame::OnFirstActivate()" "$2" 2>/dev/null; then
      sleep 3
      import -window root "$3" || echo "no screenshot taken"
      kill "$pid"; wait "$pid" || true; exit 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "the program ended by itself"; exit 1; }
    sleep 0.1
  done
  kill "$pid"; echo "no first activation within a minute"; cat "$2"; exit 1' _ "$exe" "$log" "$shot"
grep -q "DPI Scaling: " "$log" || { echo "no DPI line:"; cat "$log"; exit 1; }
[ -f "$HOME/.Brenvik/config.json" ] || { echo "no config.json after start"; exit 1; }
echo "first activation ok"
