#!/usr/bin/env bash
# Runs CTest in the build folder with one virtual display per parallel job:
# the application's tests borrow a running server (scripts/with_display.sh)
# instead of each starting one. Arguments go to ctest.
#   BRENVIK_BUILD_DIR  build folder (build/)
#   BRENVIK_TEST_JOBS  parallel tests and displays (all cores)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRENVIK_BUILD_DIR:-$root/build}"
jobs="${BRENVIK_TEST_JOBS:-$(nproc)}"
work="$(mktemp -d)"
servers=()
stop_servers() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap stop_servers EXIT

# Each server picks a free display number and writes it once it accepts clients.
# -noreset: a server resets when its last client leaves, which reloads its
# OpenGL driver and recompiles the keymap for every test process.
for i in $(seq 1 "$jobs"); do
  Xvfb -displayfd 3 -noreset -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display$i" 2>"$work/xvfb$i.log" &
  servers+=($!)
done
ids=()
for i in $(seq 1 "$jobs"); do
  for _ in $(seq 1 300); do
    grep -q . "$work/display$i" 2>/dev/null && break
    kill -0 "${servers[$((i - 1))]}" 2>/dev/null || break
    sleep 0.1
  done
  number="$(tr -dc '0-9' <"$work/display$i" 2>/dev/null)"
  if [ -z "$number" ]; then
    echo "ctest.sh: a virtual display did not start:" >&2
    cat "$work/xvfb$i.log" >&2
    exit 1
  fi
  ids+=("{\"id\":\"d$number\",\"slots\":1}")
done
printf '{"version":{"major":1,"minor":0},"local":[{"display":[%s]}]}\n' \
  "$(IFS=,; echo "${ids[*]}")" >"$work/resources.json"

cd "$build"
ctest --resource-spec-file "$work/resources.json" -j "$jobs" "$@"
