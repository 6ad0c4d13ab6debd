#!/usr/bin/env bash
# setup_sources.sh THIRD_PARTY: the sources Debian ships only in source packages
# (Clipper, nanosvg), in THIRD_PARTY as the build reads them. Run by setup.sh.
#   --check THIRD_PARTY  exits 0 when every file is in place and is the one recorded.
#
# Every file is copied to a temporary name beside its place, checked against the
# checksum recorded in scripts/patches/ and only then renamed into its place, so
# a run cut short at any point leaves nothing a later run takes unchecked: each
# run checks every file and makes again whatever is missing or other than
# recorded. nanosvg's header is kept as the source package has it
# (THIRD_PARTY/pristine/) and the build's copy is made from it on every run by
# the patches of scripts/patches/, applied in order, every hunk exactly.
#
# For tests: BRENVIK_SOURCE_CACHE=DIR takes the unpacked source packages from DIR
# (DIR/PACKAGE-VERSION/...) instead of apt-get source; BRENVIK_SETUP_INTERRUPT_AT=N
# ends the run (exit 75) where its Nth step would begin.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check_only=0
if [ "${1:-}" = --check ]; then
  check_only=1
  shift
fi
third="${1:?THIRD_PARTY}"
patches="$here/scripts/patches"

steps=0
step() {
  steps=$((steps + 1))
  if [ "${BRENVIK_SETUP_INTERRUPT_AT:-0}" = "$steps" ]; then
    echo "setup: interrupted before step $steps" >&2
    exit 75
  fi
}

# recorded FILE KEY: the checksum FILE (in scripts/patches) records for KEY.
recorded() { awk -v k="$2" '$1 == k { print $2 }' "$patches/$1"; }
sum_of() { sha256sum < "$1" | cut -d' ' -f1; }
checked() { [ -f "$1" ] && [ "$(sum_of "$1")" = "$2" ]; }

# put FROM TO SUM: TO becomes a copy of FROM when FROM has the checksum SUM.
put() {
  local from="$1" to="$2" sum="$3" partial="$2.partial"
  step; mkdir -p "$(dirname "$to")"
  step; rm -f "$partial"
  step; cp "$from" "$partial"
  if ! checked "$partial" "$sum"; then
    rm -f "$partial"
    return 1
  fi
  step; mv -f "$partial" "$to"
}

NANOSVG_PRISTINE="$(recorded nanosvg.sha256 pristine)"
NANOSVG_PATCHED="$(recorded nanosvg.sha256 patched)"
CLIPPER_CPP="$(recorded clipper.sha256 clipper.cpp)"
CLIPPER_HPP="$(recorded clipper.sha256 clipper.hpp)"
pristine="$third/pristine/nanosvg/nanosvg.h"
build_copy="$third/nanosvg/nanosvg.h"

if [ $check_only = 1 ]; then
  checked "$pristine" "$NANOSVG_PRISTINE" && checked "$build_copy" "$NANOSVG_PATCHED" &&
    checked "$third/clipper/clipper.cpp" "$CLIPPER_CPP" && checked "$third/clipper/clipper.hpp" "$CLIPPER_HPP"
  exit
fi

# unpacked PACKAGE NAME SUM: sets `found` to the file of that name and
# checksum in the package's unpacked source; the source is fetched (again, when
# an earlier fetch was cut short or is another version) as needed.
found=""
unpacked() {
  local pkg="$1" name="$2" sum="$3" attempt candidate
  for attempt in 1 2; do
    while IFS= read -r candidate; do
      if checked "$candidate" "$sum"; then
        found="$candidate"
        return 0
      fi
    done < <(find "$third/src" -mindepth 1 -maxdepth 1 -name "$pkg-*" -exec find {} -type f -name "$name" \; 2>/dev/null)
    [ $attempt = 2 ] && break
    step; rm -rf "$third/src/$pkg"-* "$third/src/$pkg"_*
    step; mkdir -p "$third/src"
    if [ -n "${BRENVIK_SOURCE_CACHE:-}" ]; then
      step; cp -r "$BRENVIK_SOURCE_CACHE/$pkg"-* "$third/src/"
    else
      step; (cd "$third/src" && apt-get source -q "$pkg" >/dev/null)
    fi
  done
  echo "setup: $pkg's source package holds no $name with the checksum scripts/patches/ records" >&2
  return 1
}

# nanosvg as the source package has it. A build copy patched in place by an
# older setup gives it back when its two patches reverse cleanly to it.
if ! checked "$pristine" "$NANOSVG_PRISTINE"; then
  recovered=0
  if [ -f "$build_copy" ]; then
    older=$(mktemp -d)
    cp "$build_copy" "$older/nanosvg.h"
    if patch -s -f -R --fuzz=0 -r - -p1 -d "$older" < "$patches/nanosvg-points-in-doubles.patch" >/dev/null 2>&1 &&
       patch -s -f -R --fuzz=0 -r - -p1 -d "$older" < "$patches/nanosvg-hostile-input.patch" >/dev/null 2>&1 &&
       put "$older/nanosvg.h" "$pristine" "$NANOSVG_PRISTINE"; then
      recovered=1
    fi
    rm -rf "$older"
  fi
  if [ $recovered = 0 ]; then
    unpacked wxwidgets3.2 nanosvg.h "$NANOSVG_PRISTINE"
    put "$found" "$pristine" "$NANOSVG_PRISTINE"
  fi
fi
# Kept by older setups; nothing reads it.
step; rm -f "$third/pristine/nanosvg/nanosvgrast.h" "$third/nanosvg/nanosvgrast.h"

for f in clipper.cpp clipper.hpp; do
  sum=$CLIPPER_CPP
  [ $f = clipper.hpp ] && sum=$CLIPPER_HPP
  if ! checked "$third/clipper/$f" "$sum"; then
    unpacked libpolyclipping "$f" "$sum"
    put "$found" "$third/clipper/$f" "$sum"
  fi
done

# Our mends to nanosvg, each saying why in its own header, applied in this
# order to a fresh copy of the pristine header, every hunk exactly (no fuzz);
# the result must be the header the patches were made into (nanosvg.sha256).
#   nanosvg-hostile-input.patch      url( without ')' read past its value; NaN arc angle cast to int
#   nanosvg-points-in-doubles.patch  every number in double precision: far drawings keep their shape
#   nanosvg-read-as-drawn.patch      <use>, viewports (and their clips), aspect, hidden containers, exact numbers,
#                                    data in error, elements SVG does not have
#   nanosvg-xml-markup.patch         references in values decoded; comments, CDATA, quoted ">" read as XML;
#                                    lengths between spaces
NANOSVG_PATCHES=(nanosvg-hostile-input.patch nanosvg-points-in-doubles.patch nanosvg-read-as-drawn.patch
                 nanosvg-xml-markup.patch)
if ! checked "$build_copy" "$NANOSVG_PATCHED"; then
  staged=$(mktemp -d)
  trap 'rm -rf "$staged"' EXIT
  cp "$pristine" "$staged/nanosvg.h"
  for p in "${NANOSVG_PATCHES[@]}"; do
    if ! patch -s -f -N --fuzz=0 --no-backup-if-mismatch -r - -p1 -d "$staged" < "$patches/$p"; then
      echo "setup: scripts/patches/$p does not apply to the pristine nanosvg.h" >&2
      exit 1
    fi
  done
  if ! put "$staged/nanosvg.h" "$build_copy" "$NANOSVG_PATCHED"; then
    echo "setup: the patched nanosvg.h is not the one recorded in scripts/patches/nanosvg.sha256" >&2
    exit 1
  fi
fi
# Only the few files copied above are needed; the unpacked trees are large.
step; rm -rf "$third/src"
