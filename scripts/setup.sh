#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine (as root) to build, run and test Brenvik.
# Idempotent: a second run only checks what the first one did.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
third="$here/third_party"
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake ninja-build ccache pkg-config git dpkg-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev
  libfmt-dev libspdlog-dev libglm-dev zlib1g-dev
  libgl-dev libglu1-mesa-dev mesa-utils libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev
  xvfb xauth x11-utils imagemagick locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

# apt-get source needs a deb-src entry; add our own only when none is there.
need_src=0
[ -f "$third/clipper/clipper.cpp" ] && [ -f "$third/nanosvg/nanosvg.h" ] || need_src=1
if [ $need_src = 1 ] && ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "deb-src http://deb.debian.org/debian bookworm main" > /etc/apt/sources.list.d/brenvik-src.list
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_src = 1 ]; then
  apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -q --no-install-recommends "${missing[@]}"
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
    (cd "$third/src" && apt-get source -q "$pkg" >/dev/null)
  fi
}
if [ ! -f "$third/nanosvg/nanosvg.h" ]; then
  fetch_source wxwidgets3.2
  mkdir -p "$third/nanosvg"
  src=$(ls -d "$third"/src/wxwidgets3.2-*/3rdparty/nanosvg/src | head -1)
  cp "$src/nanosvg.h" "$src/nanosvgrast.h" "$third/nanosvg/"
fi
if [ ! -f "$third/clipper/clipper.cpp" ]; then
  fetch_source libpolyclipping
  mkdir -p "$third/clipper"
  src=$(dirname "$(find "$third"/src/libpolyclipping-* -name clipper.cpp -path '*cpp*' | head -1)")
  cp "$src/clipper.cpp" "$src/clipper.hpp" "$third/clipper/"
fi
# Only the few files copied above are needed; the unpacked trees are large.
rm -rf "$third/src"
echo "setup: ok"
