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
# Clipper and nanosvg come from Debian's source packages (scripts/setup_sources.sh).
need_src=0
bash "$here/scripts/setup_sources.sh" --check "$third" || need_src=1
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
bash "$here/scripts/setup_sources.sh" "$third"
echo "setup: ok"
