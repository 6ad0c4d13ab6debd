#!/usr/bin/env bash
# The real program with a home folder whose name goes beyond ASCII, under a
# UTF-8 and under the plain C locale: its folder is made under HOME, it reads
# the settings a run before left there and writes them back at start-up.
set -euo pipefail
exe="$1"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

for lang in C.UTF-8 C; do
  export HOME="$work/$lang/Jörg Müller 家"
  mkdir -p "$HOME/.Brenvik"
  config="$HOME/.Brenvik/config.json"
  # A changed preference, as an earlier run saved it.
  printf '{"GLOBAL_PREFS": {"DisplayThickLines": false, "LastOpenPath": "%s/Téléchargements"}}' "$HOME" > "$config"
  LANG=$lang LC_ALL=$lang xvfb-run -a bash -c '
    "$1" & pid=$!
    for i in $(seq 1 600); do
      if grep -q RoughingPercent "$2" 2>/dev/null && grep -q "App::OnInit() SPDLOG" "$3" 2>/dev/null; then
        kill "$pid"; wait "$pid" || true; exit 0
      fi
      kill -0 "$pid" 2>/dev/null || { echo "the program ended by itself"; exit 1; }
      sleep 0.1
    done
    kill "$pid"; echo "no settings and log line within a minute"; exit 1' _ "$exe" "$config" "$HOME/.Brenvik/brenvik_log.txt" \
    || { echo "$lang: no settings under $HOME"; ls -laR "$work/$lang"; exit 1; }
  grep -Eq '"DisplayThickLines"[[:space:]]*:[[:space:]]*false' "$config" || { echo "$lang: the preference was lost:"; cat "$config"; exit 1; }
  grep -Fq "\"$HOME/Téléchargements\"" "$config" || { echo "$lang: the name was changed:"; cat "$config"; exit 1; }
  [ -d "$HOME/.Brenvik/machines" ] || { echo "$lang: no machines folder under HOME"; exit 1; }
done
echo "unicode home ok"
