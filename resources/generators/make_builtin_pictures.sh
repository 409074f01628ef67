#!/usr/bin/env bash
# Makes the two pictures of the built-in document (resources/builtin/): a dusk sky crossed by woven
# threads, and a calm teal water surface with a band of light. Needs ImageMagick; the results are
# committed, so building does not.
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)/builtin
mkdir -p "$out"

# 1. Dusk: a sky gradient, a low sun, and a lattice of threads crossing over it.
threads=()
for x in $(seq -720 80 1280); do
  threads+=(-draw "line $x,0 $((x + 720)),720" -draw "line $((x + 720)),0 $x,720")
done
convert -size 1280x720 gradient:'#0f1f3d'-'#e8894a' \
  \( -size 1280x720 xc:none -fill '#ffe1a8' -draw "circle 880,560 880,470" -blur 0x18 \) -compose screen -composite \
  \( -size 1280x720 xc:none -stroke '#f3d9a4' -strokewidth 2 "${threads[@]}" -channel A -evaluate multiply 0.45 +channel \) \
  -compose over -composite -quality 85 -strip "$out/dusk.jpg"

# 2. Water: soft grey plasma mapped onto teals, a brighter band near the horizon, faint ripples.
ripples=()
for y in $(seq 320 26 720); do ripples+=(-draw "line 0,$y 1280,$((y + 2))"); done
convert -size 1280x720 -seed 11 plasma:fractal -colorspace gray -blur 0x12 -auto-level -colorspace sRGB -type TrueColor \
  \( -size 1x256 gradient:'#06283a'-'#7cc6b8' \) -clut \
  \( -size 1280x720 xc:black -fill '#bfe9df' -draw "rectangle 0,255 1280,285" -blur 0x28 \) -compose screen -composite \
  \( -size 1280x720 xc:none -stroke '#d8f3ec' -strokewidth 1 "${ripples[@]}" -channel A -evaluate multiply 0.18 +channel \) \
  -compose over -composite -quality 85 -strip "$out/water.jpg"
ls -l "$out"
