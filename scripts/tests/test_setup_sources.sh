#!/usr/bin/env bash
# test_setup_sources.sh THIRD_PARTY: scripts/setup_sources.sh, cut short at each
# of its steps from each state an earlier run or an edit can leave, and run
# again, finishes with every file the one its checksum records. The source
# packages come from a folder laid out as apt-get source unpacks them, made of
# the checked files THIRD_PARTY holds: no network.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
script="$here/scripts/setup_sources.sh"
third_in="${1:?THIRD_PARTY}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

recorded() { awk -v k="$2" '$1 == k { print $2 }' "$here/scripts/patches/$1"; }
sum_of() { sha256sum < "$1" | cut -d' ' -f1; }

cache="$work/cache"
mkdir -p "$cache/wxwidgets3.2-3.2.2+dfsg/3rdparty/nanosvg/src" "$cache/libpolyclipping-6.4.2/cpp"
cp "$third_in/pristine/nanosvg/nanosvg.h" "$cache/wxwidgets3.2-3.2.2+dfsg/3rdparty/nanosvg/src/"
echo "another copy of the library, never copied" > "$cache/wxwidgets3.2-3.2.2+dfsg/nanosvg.h"
cp "$third_in/clipper/clipper.cpp" "$third_in/clipper/clipper.hpp" "$cache/libpolyclipping-6.4.2/cpp/"
if [ "$(sum_of "$cache/wxwidgets3.2-3.2.2+dfsg/3rdparty/nanosvg/src/nanosvg.h")" != "$(recorded nanosvg.sha256 pristine)" ] ||
   [ "$(sum_of "$cache/libpolyclipping-6.4.2/cpp/clipper.cpp")" != "$(recorded clipper.sha256 clipper.cpp)" ]; then
  echo "FAIL: $third_in does not hold the recorded sources (run scripts/setup.sh)"
  exit 1
fi
export BRENVIK_SOURCE_CACHE="$cache"

# The state a finished run leaves, for the states below to start from.
done_state="$work/done"
if ! BRENVIK_SETUP_INTERRUPT_AT=0 bash "$script" "$done_state" >/dev/null; then
  echo "FAIL: no run from an empty folder finishes"
  exit 1
fi

# Each state, made in the folder given.
state_empty() { :; }
state_done() { cp -r "$done_state/." "$1/"; }
state_edited() {  # every file other than recorded, as a hand or another tool leaves it
  state_done "$1"
  for f in pristine/nanosvg/nanosvg.h nanosvg/nanosvg.h clipper/clipper.cpp clipper/clipper.hpp; do
    echo "// edited" >> "$1/$f"
  done
}
state_cut_copies() {  # each copy cut short, as a copy stopped halfway leaves it
  state_done "$1"
  for f in pristine/nanosvg/nanosvg.h nanosvg/nanosvg.h clipper/clipper.cpp clipper/clipper.hpp; do
    head -c 1000 "$done_state/$f" > "$1/$f"
    head -c 500 "$done_state/$f" > "$1/$f.partial"
  done
}
state_older_layout() {  # an older setup's: the pristine header without its companion, an unchecked one beside
  mkdir -p "$1/pristine/nanosvg" "$1/nanosvg"
  cp "$done_state/pristine/nanosvg/nanosvg.h" "$1/pristine/nanosvg/"
  echo "edited" > "$1/nanosvg/nanosvgrast.h"
}
state_cut_unpack() {  # a source package unpacked in part
  mkdir -p "$1/src/wxwidgets3.2-3.2.2+dfsg/3rdparty/nanosvg/src" "$1/src/libpolyclipping-6.4.2/cpp"
  head -c 2000 "$cache/wxwidgets3.2-3.2.2+dfsg/3rdparty/nanosvg/src/nanosvg.h" \
    > "$1/src/wxwidgets3.2-3.2.2+dfsg/3rdparty/nanosvg/src/nanosvg.h"
}

finished_and_checked() {
  local third="$1" what="$2"
  bash "$script" --check "$third" || fail "$what: a file is missing or other than recorded"
  [ -z "$(find "$third" -name '*.partial')" ] || fail "$what: a partial copy is left"
  [ ! -e "$third/src" ] || fail "$what: the unpacked sources are left"
  [ -z "$(find "$third" -name nanosvgrast.h)" ] || fail "$what: an unchecked nanosvgrast.h is left"
}

# From nothing, each step a run takes is the one it is cut short at once (the
# steps that replace a file cut short leave the states below); the other
# states are run from as they are.
for state in empty edited done cut_copies older_layout cut_unpack; do
  n=1
  [ $state = empty ] || n=1000
  while :; do
    third="$work/t"
    rm -rf "$third" && mkdir -p "$third"
    "state_$state" "$third"
    BRENVIK_SETUP_INTERRUPT_AT=$n bash "$script" "$third" >/dev/null 2>&1
    first=$?
    if [ $first = 0 ]; then
      finished_and_checked "$third" "$state, no step $n"
      break
    fi
    [ $first = 75 ] || fail "$state, cut at step $n: ended with $first"
    if ! BRENVIK_SETUP_INTERRUPT_AT=0 bash "$script" "$third" >/dev/null 2>"$work/err"; then
      fail "$state, cut at step $n: the next run fails: $(cat "$work/err")"
    fi
    finished_and_checked "$third" "$state, cut at step $n"
    n=$((n + 1))
    [ $n -le 100 ] || { fail "$state: more than 100 steps"; break; }
  done
  [ $n -ge 1000 ] || echo "$state: cut at each of $((n - 1)) steps, each finished on the next run"
done

# An older setup's build copy, patched in place, gives the pristine header back
# without a source package.
third="$work/older"
mkdir -p "$third/nanosvg" "$third/clipper"
cp "$done_state/clipper/"* "$third/clipper/"
cp "$done_state/pristine/nanosvg/nanosvg.h" "$third/nanosvg/"
for p in nanosvg-hostile-input nanosvg-points-in-doubles; do
  patch -s -f --fuzz=0 -p1 -d "$third/nanosvg" < "$here/scripts/patches/$p.patch" >/dev/null ||
    fail "the older patches do not apply"
done
BRENVIK_SOURCE_CACHE="$work/none" bash "$script" "$third" >/dev/null 2>&1 ||
  fail "an older build copy did not give the pristine header back"
finished_and_checked "$third" "older build copy"

# A source package other than recorded is refused, and nothing of it is kept.
bad="$work/bad-cache"
cp -r "$cache" "$bad"
echo "// edited" >> "$bad/wxwidgets3.2-3.2.2+dfsg/3rdparty/nanosvg/src/nanosvg.h"
third="$work/bad"
mkdir -p "$third"
if BRENVIK_SOURCE_CACHE="$bad" bash "$script" "$third" >/dev/null 2>"$work/err"; then
  fail "a source package other than recorded was taken"
fi
grep -q "holds no nanosvg.h with the checksum" "$work/err" || fail "the refusal does not say why: $(cat "$work/err")"
[ ! -e "$third/pristine/nanosvg/nanosvg.h" ] && [ ! -e "$third/nanosvg/nanosvg.h" ] ||
  fail "a header other than recorded was put in place"

if [ $failures -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "ok"
