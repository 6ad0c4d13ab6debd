#!/usr/bin/env bash
# Draws the window icon (512 x 512, transparent around a rounded gold square
# with a white cutter mark) into apps/brenvik/resources/icon/brenvik_icon.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
convert -size 512x512 xc:none \
  -fill '#c8921c' -draw "roundrectangle 32,32 480,480 80,80" \
  -fill white -draw "polygon 256,88 344,256 256,424 168,256" \
  -fill '#c8921c' -draw "circle 256,256 256,300" \
  PNG32:"$root/apps/brenvik/resources/icon/brenvik_icon.png"
