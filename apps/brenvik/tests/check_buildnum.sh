#!/usr/bin/env bash
# Runs the real program with -v on the display it is given and checks buildnum.txt.
set -euo pipefail
exe="$1"; expected="$2"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
# Start-up ends with OnInit returning false, which the toolkit reports as a failure status.
LIBGL_ALWAYS_SOFTWARE=1 "$exe" -V || true
got=$(cat buildnum.txt)
[ "$got" = "BUILDNUM $expected" ] || { echo "buildnum.txt holds '$got'"; exit 1; }
echo "buildnum ok: $got"
