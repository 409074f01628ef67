#!/usr/bin/env bash
# Makes config_picture.jpg, the small picture at the top of the configuration dialog: a dusk gradient
# crossed by woven threads. Needs ImageMagick; the result is committed, so building does not.
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)/config_picture.jpg
convert -size 220x100 gradient:'#1b2a4a'-'#e0874a' \
  \( -size 220x100 xc:none -stroke '#f3d9a4' -strokewidth 1 \
     -draw 'line 0,20 220,80' -draw 'line 0,40 220,100' -draw 'line 0,60 220,120' -draw 'line 0,0 220,60' \
     -draw 'line 0,80 220,20' -draw 'line 0,100 220,40' -draw 'line 0,120 220,60' -draw 'line 0,60 220,0' \) \
  -compose over -composite -quality 80 -strip "$out"
echo "wrote $out"
