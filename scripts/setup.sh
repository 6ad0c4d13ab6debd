#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine (as root) to build, run and test Brenvik.
# Idempotent: a second run only checks what the first one did.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
third="$here/third_party"
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake ninja-build ccache pkg-config git dpkg-dev lld
  clang libclang-rt-14-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev
  libfmt-dev libspdlog-dev libglm-dev zlib1g-dev
  libgl-dev libglu1-mesa-dev mesa-utils libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev libgeos-dev
  libstb-dev groff patch
  libcurl4-openssl-dev openssl python3
  xvfb xauth x11-utils imagemagick locales gettext
  linuxcnc-uspace
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

# Another install (unattended upgrades, a second setup) may hold the package
# manager's locks: wait for them instead of failing.
apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
wait_for_apt() {
  local waited=0
  while lslocks -n -o PATH 2>/dev/null | grep -qxF -f <(printf '%s\n' "${apt_locks[@]}"); do
    [ $waited = 0 ] && echo "setup: waiting for another package manager run to finish"
    waited=1
    sleep 3
  done
}
apt_get() {
  local attempt
  for attempt in 1 2 3 4 5; do
    wait_for_apt
    if apt-get -o DPkg::Lock::Timeout=900 "$@"; then
      return 0
    fi
    # Only a lock taken between our check and apt-get's start is worth a retry.
    lslocks -n -o PATH 2>/dev/null | grep -qxF -f <(printf '%s\n' "${apt_locks[@]}") || return 1
  done
  return 1
}

# apt-get source needs deb-src entries. They are derived from the machine's own
# deb entries (one-line and deb822 files alike): the same URIs, suites and
# components, so the sources come from whatever mirror the machine uses.
src_file=/etc/apt/sources.list.d/brenvik-src.sources
rm -f /etc/apt/sources.list.d/brenvik-src.list   # an older fixed-host entry
derive_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] uri suite [component ...]; signed-by is the only option kept.
    awk '$1 == "deb" {
      signed = ""; i = 2
      if ($2 ~ /^\[/) {
        while (i <= NF) {
          if ($i ~ /^\[?signed-by=/) { signed = $i; sub(/^\[?signed-by=/, "", signed); sub(/\]$/, "", signed) }
          if ($i ~ /\]$/) { i++; break }
          i++
        }
      }
      printf "Types: deb-src\nURIs: %s\nSuites: %s\n", $i, $(i + 1)
      comps = ""; for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps " " $j
      if (comps != "") printf "Components:%s\n", comps
      if (signed != "") printf "Signed-By: %s\n", signed
      printf "\n"
    }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_file" ] || continue
    # Paragraphs of "Field: value" lines (continuations start with a blank);
    # disabled paragraphs and those without the deb type are skipped.
    awk 'function flush() {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no" && uris != "")
          printf "Types: deb-src\n%s\n\n", body
        types = ""; enabled = ""; uris = ""; body = ""; keep = 0
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (keep) body = body "\n" $0; next }
      {
        field = tolower($1); sub(/:$/, "", field); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        keep = 0
        if (field == "types") types = value
        else if (field == "enabled") enabled = value
        else if (field == "uris" || field == "suites" || field == "components" || field == "signed-by") {
          if (field == "uris") uris = value
          body = body (body == "" ? "" : "\n") $0; keep = 1
        }
      }
      END { flush() }' "$f"
  done
}
# nanosvg is kept as the source package has it (third_party/pristine) and the
# copy the build reads is made from it again on every run.
nanosvg_sums="$here/scripts/patches/nanosvg.sha256"
recorded_sum() { awk -v k="$1" '$1 == k { print $2 }' "$nanosvg_sums"; }
pristine="$third/pristine/nanosvg"
if [ -f "$pristine/nanosvg.h" ] && [ "$(sha256sum < "$pristine/nanosvg.h" | cut -d' ' -f1)" != "$(recorded_sum pristine)" ]; then
  echo "setup: $pristine/nanosvg.h is not the source package's: fetched again"
  rm -rf "$pristine"
fi
# A copy patched in place by an older setup gives the pristine header back when
# its two patches reverse cleanly to it: no source package to fetch again.
if [ ! -f "$pristine/nanosvg.h" ] && [ -f "$third/nanosvg/nanosvg.h" ]; then
  older=$(mktemp -d)
  cp "$third/nanosvg/nanosvg.h" "$third/nanosvg/nanosvgrast.h" "$older/" 2>/dev/null || true
  if patch -s -f -R --fuzz=0 -r - -p1 -d "$older" < "$here/scripts/patches/nanosvg-points-in-doubles.patch" >/dev/null 2>&1 &&
     patch -s -f -R --fuzz=0 -r - -p1 -d "$older" < "$here/scripts/patches/nanosvg-hostile-input.patch" >/dev/null 2>&1 &&
     [ -f "$older/nanosvgrast.h" ] &&
     [ "$(sha256sum < "$older/nanosvg.h" | cut -d' ' -f1)" = "$(recorded_sum pristine)" ]; then
    mkdir -p "$pristine"
    cp "$older/nanosvg.h" "$older/nanosvgrast.h" "$pristine/"
  fi
  rm -rf "$older"
fi
need_src=0
[ -f "$third/clipper/clipper.cpp" ] && [ -f "$third/pristine/nanosvg/nanosvg.h" ] || need_src=1
src_changed=0
# A machine with deb-src entries of its own needs none of ours.
own_src() {
  grep -lsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources | grep -vxF "$src_file"
}
if [ $need_src = 1 ] && ! own_src >/dev/null; then
  wanted=$(derive_deb_src)
  if [ -z "$wanted" ]; then
    echo "setup: no deb entries in the apt sources to derive deb-src entries from" >&2
    exit 1
  fi
  if [ "$(cat "$src_file" 2>/dev/null)" != "$wanted" ]; then
    printf '%s\n' "$wanted" > "$src_file"
    src_changed=1
  fi
fi

if [ ${#missing[@]} -gt 0 ] || [ $src_changed = 1 ]; then
  apt_get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

# Number tests run once under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi

# Third-party sources Debian does not ship in a usable form come from Debian's
# source packages into a git-ignored folder; our build compiles them.
mkdir -p "$third/src"
fetch_source() {
  local pkg="$1"
  if ! compgen -G "$third/src/$pkg-*" >/dev/null; then
    (cd "$third/src" && apt_get source -q "$pkg" >/dev/null)
  fi
}
if [ ! -f "$pristine/nanosvg.h" ]; then
  fetch_source wxwidgets3.2
  mkdir -p "$pristine"
  src=$(ls -d "$third"/src/wxwidgets3.2-*/3rdparty/nanosvg/src | head -1)
  cp "$src/nanosvg.h" "$src/nanosvgrast.h" "$pristine/"
  if [ "$(sha256sum < "$pristine/nanosvg.h" | cut -d' ' -f1)" != "$(recorded_sum pristine)" ]; then
    echo "setup: the source package's nanosvg.h is not the one scripts/patches/ was made for" >&2
    exit 1
  fi
fi
if [ ! -f "$third/clipper/clipper.cpp" ]; then
  fetch_source libpolyclipping
  mkdir -p "$third/clipper"
  src=$(dirname "$(find "$third"/src/libpolyclipping-* -name clipper.cpp -path '*cpp*' | head -1)")
  cp "$src/clipper.cpp" "$src/clipper.hpp" "$third/clipper/"
fi
# Our mends to nanosvg, each saying why in its own header, applied in this
# order to a fresh copy of the pristine header, every hunk exactly (no fuzz);
# the result must be the header the patches were made into (nanosvg.sha256).
#   nanosvg-hostile-input.patch      url( without ')' read past its value; NaN arc angle cast to int
#   nanosvg-points-in-doubles.patch  every number in double precision: far drawings keep their shape
#   nanosvg-read-as-drawn.patch      <use>, viewports, aspect, hidden containers, exact numbers, data in error
#   nanosvg-xml-markup.patch         references in values decoded; comments, CDATA, quoted ">" read as XML;
#                                    lengths between spaces
NANOSVG_PATCHES=(nanosvg-hostile-input.patch nanosvg-points-in-doubles.patch nanosvg-read-as-drawn.patch
                 nanosvg-xml-markup.patch)
staged=$(mktemp -d)
trap 'rm -rf "$staged"' EXIT
cp "$pristine/nanosvg.h" "$pristine/nanosvgrast.h" "$staged/"
for p in "${NANOSVG_PATCHES[@]}"; do
  if ! patch -s -f -N --fuzz=0 --no-backup-if-mismatch -r - -p1 -d "$staged" < "$here/scripts/patches/$p"; then
    echo "setup: scripts/patches/$p does not apply to the pristine nanosvg.h" >&2
    exit 1
  fi
done
if [ "$(sha256sum < "$staged/nanosvg.h" | cut -d' ' -f1)" != "$(recorded_sum patched)" ]; then
  echo "setup: the patched nanosvg.h is not the one recorded in scripts/patches/nanosvg.sha256" >&2
  exit 1
fi
mkdir -p "$third/nanosvg"
for f in nanosvg.h nanosvgrast.h; do
  cmp -s "$staged/$f" "$third/nanosvg/$f" || cp "$staged/$f" "$third/nanosvg/$f"
done
# Only the few files copied above are needed; the unpacked trees are large.
rm -rf "$third/src"
echo "setup: ok"
