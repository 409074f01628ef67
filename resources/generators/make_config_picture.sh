#!/usr/bin/env bash
# Makes config_picture.jpg, the small picture at the top left of the configuration dialog: a dusk
# gradient crossed by woven threads. Needs ImageMagick; the result is committed, so building does not.
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)/config_picture.jpg
threads=()
for x in -60 -36 -12 12 36 60 84; do
  threads+=(-draw "line $x,0 $((x + 52)),52" -draw "line $((x + 52)),0 $x,52")
done
convert -size 112x52 gradient:'#1b2a4a'-'#e0874a' \
  \( -size 112x52 xc:none -stroke '#f3d9a4' -strokewidth 1 "${threads[@]}" \) \
  -compose over -composite -quality 85 -strip "$out"
echo "wrote $out"
