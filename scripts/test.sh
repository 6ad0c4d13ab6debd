#!/usr/bin/env bash
# Sets up the machine, builds everything, and runs every test through CTest.
# Ends with each phase's time, whether or not a phase failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
phases=()
print_times() {
  local status=$?
  local IFS=,
  echo "times:${phases[*]:- none}, total $SECONDS s"
  exit "$status"
}
trap print_times EXIT
run_phase() {
  local name="$1" start=$SECONDS status
  shift
  "$@"
  status=$?
  phases+=(" $name $(( SECONDS - start )) s")
  return "$status"
}
run_phase setup bash "$root/scripts/setup.sh" || exit
run_phase build bash "$root/scripts/build.sh" || exit
run_phase tests bash "$root/scripts/ctest.sh" --output-on-failure --timeout 600
