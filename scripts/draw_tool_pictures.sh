#!/usr/bin/env bash
# Draws the tool pictures of the tool editors into apps/brenvik/resources/img.
# Plain shapes on white: a grey shank, a blue cutting part, the tip's outline.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
img="$root/apps/brenvik/resources/img"
shank='#9a9a9a'
flutes='#3b6fb6'
lines='#1a1a1a'

# Large pictures of the resource-loaded editor, 160 x 220.
big() {
  local name="$1" cutter="$2"
  convert -size 160x220 xc:white -stroke "$lines" -strokewidth 2 \
    -fill "$shank" -draw "rectangle 60,10 100,110" \
    -fill "$flutes" -draw "$cutter" \
    -fill none -stroke '#c04040' -strokewidth 1 -draw "line 20,205 140,205" \
    "$img/$name"
}
big tool_edit_flat.png "rectangle 55,110 105,200"
big tool_edit_ball.png "path 'M 55,110 L 105,110 L 105,175 A 25,25 0 0,1 55,175 Z'"
big tool_edit_tapered_flat.png "polygon 50,110 110,110 92,200 68,200"
big tool_edit_tapered_ball.png "path 'M 50,110 L 110,110 L 92,188 A 12,12 0 0,1 68,188 Z'"

# Small pictures of the code-built editor, 40 x 45.
small() {
  local name="$1" cutter="$2"
  convert -size 40x45 xc:white -stroke "$lines" -strokewidth 1 \
    -fill "$shank" -draw "rectangle 15,2 25,20" \
    -fill "$flutes" -draw "$cutter" "$img/$name"
}
small tool_endmill.png "rectangle 13,20 27,42"
small tool_bullmill.png "path 'M 13,20 L 27,20 L 27,37 Q 27,42 22,42 L 18,42 Q 13,42 13,37 Z'"
small tool_ballmill.png "path 'M 13,20 L 27,20 L 27,35 A 7,7 0 0,1 13,35 Z'"
