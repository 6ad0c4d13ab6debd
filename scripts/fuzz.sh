#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given seconds each and
# prints its executions, coverage and findings. Not part of CTest.
#   CC=clang CXX=clang++ BRENVIK_BUILD_DIR=build-fuzz BRENVIK_CMAKE_ARGS=-DBRENVIK_FUZZ=ON scripts/build.sh
#   scripts/fuzz.sh build-fuzz 60
# New inputs go to build-fuzz/fuzz-corpus/<target>; crash inputs to build-fuzz/fuzz-findings/<target>.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: fuzz.sh BUILD_DIR SECONDS}"
seconds="${2:?usage: fuzz.sh BUILD_DIR SECONDS}"
status=0
for bin in $(find "$build/libs" -maxdepth 3 -type f -executable -name '*_fuzz_*' ! -name '*_replay' | sort); do
  target="$(basename "$bin")"
  name="${target#*_fuzz_}"
  # The seeds sit beside the target's source: its library's folder, as the
  # build folder mirrors it (a library's part in a folder of its own too).
  folder="$(dirname "${bin#"$build"/}")"
  seeds="$root/$folder/fuzz/corpus/$name"
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$build/fuzz-findings/$target.log"
  "$bin" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')"
  found="$(find "$findings" -type f | wc -l)"
  printf '%-45s runs %-10s cov %-7s findings %s%s\n' "$target" "${runs:-?}" "${cov:-?}" "$found" \
    "$([ $rc -ne 0 ] && echo " (exit $rc, see $log)")"
  [ $rc -ne 0 ] && status=1
done
exit $status
