#!/usr/bin/env bash
# The real program with a home folder whose name goes beyond ASCII, under a
# UTF-8 and under the plain C locale: its folder is made under HOME, it reads
# the settings a run before left there and writes them back at start-up.
set -euo pipefail
exe="$1"
source "$(dirname "${BASH_SOURCE[0]}")/run_until.sh"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

for lang in C.UTF-8 C; do
  export HOME="$work/$lang/Jörg Müller 家"
  mkdir -p "$HOME/.Brenvik"
  config="$HOME/.Brenvik/config.json"
  log="$HOME/.Brenvik/brenvik_log.txt"
  # A changed preference, as an earlier run saved it.
  printf '{"GLOBAL_PREFS": {"DisplayThickLines": false, "LastOpenPath": "%s/Téléchargements"}}' "$HOME" > "$config"
  run_until 'grep -q RoughingPercent "$config" 2>/dev/null && grep -q "App::OnInit() SPDLOG" "$log" 2>/dev/null' : \
    env LANG=$lang LC_ALL=$lang "$exe" || { echo "$lang: no settings under $HOME"; ls -laR "$work/$lang"; exit 1; }
  grep -Eq '"DisplayThickLines"[[:space:]]*:[[:space:]]*false' "$config" || { echo "$lang: the preference was lost:"; cat "$config"; exit 1; }
  grep -Fq "\"$HOME/Téléchargements\"" "$config" || { echo "$lang: the name was changed:"; cat "$config"; exit 1; }
  [ -d "$HOME/.Brenvik/machines" ] || { echo "$lang: no machines folder under HOME"; exit 1; }
done
echo "unicode home ok"
