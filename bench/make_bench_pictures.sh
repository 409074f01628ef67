#!/usr/bin/env bash
# Makes the four 2048 x 1536 JPEG pictures of the document-loading benchmark (bench/pictures/): fractal
# plasma with fine detail everywhere, so that decoding costs what a photograph of that size costs.
# Needs ImageMagick; the results are committed, so building and running do not.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/pictures
mkdir -p "$out"
for i in 1 2 3 4; do
  convert -size 2048x1536 -seed "$i" plasma:fractal -blur 0x1 -quality 85 -strip "$out/picture_$i.jpg"
done
ls -l "$out"
