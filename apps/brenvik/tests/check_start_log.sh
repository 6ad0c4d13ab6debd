#!/usr/bin/env bash
# The real program on the display it is given: "-v" twice leaves one start line
# in the truncated log; a plain start writes the line while the window is up,
# and is then ended by its process id.
set -euo pipefail
exe="$1"
source "$(dirname "${BASH_SOURCE[0]}")/run_until.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME="$work/home"; mkdir -p "$HOME"
cd "$work"
log="$HOME/.Brenvik/brenvik_log.txt"
pattern='^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\] \[ I \] \[thread [0-9]+\] App::OnInit\(\) SPDLOG$'

"$exe" -v || true
"$exe" -V || true
[ -f "$log" ] || { echo "no log at $log"; ls -la "$HOME"; exit 1; }
count=$(grep -c 'App::OnInit() SPDLOG' "$log" || true)
[ "$count" = "1" ] || { echo "$count start lines after two starts:"; cat "$log"; exit 1; }
grep -Eq "$pattern" "$log" || { echo "line not in the log's pattern:"; cat -A "$log"; exit 1; }
if grep -q $'\r' "$log"; then echo "carriage return in the log"; exit 1; fi
[ ! -e "$HOME/.brenvik" ] || { echo "a second user folder named after the executable"; exit 1; }

# The user folders are made a few steps after the log line: on a loaded machine
# the line can be there well before them, so the start is awaited for both.
rm -f "$log"
run_until 'grep -q "App::OnInit() SPDLOG" "$log" 2>/dev/null && [ -d "$HOME/.Brenvik/locale" ] && [ -d "$HOME/.Brenvik/machines" ]' : "$exe" \
  || { echo "no start line or user folders missing"; ls -la "$HOME/.Brenvik"; exit 1; }
echo "start log ok"
