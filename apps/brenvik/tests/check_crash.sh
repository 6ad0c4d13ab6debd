#!/usr/bin/env bash
# Runs the real program with --CRASH on the display it is given: it must end by
# an access fault (SIGSEGV) and leave its crash note in the user's folder.
set -euo pipefail
exe="$1"; build="$2"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export HOME="$work/home"; mkdir -p "$HOME"
cd "$work"
status=0
(ulimit -c 0; exec "$exe" --CRASH) || status=$?
[ "$status" = "139" ] || { echo "exit status $status, expected 139 (SIGSEGV)"; exit 1; }
note="$HOME/.Brenvik/brenvik_crash.txt"
[ -f "$note" ] || { echo "no crash note at $note"; ls -la "$HOME" "$HOME/.Brenvik" || true; exit 1; }
grep -q "^Build $build\$" "$note" || { echo "no build line:"; cat "$note"; exit 1; }
grep -Eq '^System Memory = [0-9]+ MB$' "$note" || { echo "no memory line:"; cat "$note"; exit 1; }
grep -q "^Stack:" "$note" || { echo "no stack:"; cat "$note"; exit 1; }
[ "$(stat -c %a "$HOME/.Brenvik")" = "700" ] || { echo "user folder mode $(stat -c %a "$HOME/.Brenvik")"; exit 1; }
echo "crash note ok"
