#!/usr/bin/env bash
# The real program on the display it is given, with a fresh user folder: it
# must reach its first activation (the log line), and leaves a screenshot of the
# screen in the current folder for a person to look at, taken once the first
# question of a fresh start is on the screen. Ended by its process id.
set -euo pipefail
exe="$1"; shot="${2:-$PWD/first_activation.png}"
source "$(dirname "${BASH_SOURCE[0]}")/run_until.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME="$work/home"; mkdir -p "$HOME"
export LIBGL_ALWAYS_SOFTWARE=1
log="$HOME/.Brenvik/brenvik_log.txt"
# The picture waits for the question, at most a few seconds: it is for people only.
screenshot() {
  local i
  for i in $(seq 1 50); do
    xwininfo -name "Select Units" 2>/dev/null | grep -q IsViewable && break
    sleep 0.1
  done
  import -window root "$shot" || echo "no screenshot taken"
}
run_until 'grep -q "CMainFrame::OnFirstActivate()" "$log" 2>/dev/null' screenshot "$exe" \
  || { cat "$log"; exit 1; }
grep -q "DPI Scaling: " "$log" || { echo "no DPI line:"; cat "$log"; exit 1; }
[ -f "$HOME/.Brenvik/config.json" ] || { echo "no config.json after start"; exit 1; }
echo "first activation ok"
