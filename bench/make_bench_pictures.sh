#!/usr/bin/env bash
# Makes the four 2048 x 1536 JPEG pictures of the document-loading benchmark, in two sets:
#   bench/pictures/         photograph-like: fractal plasma with grain everywhere, about 1.1 MB each at
#                           quality 85, as a camera picture of that size is; decoding one takes what a
#                           photograph's takes (about 100 ms here with stb_image)
#   bench/pictures-smooth/  the same plasma without the grain, about 300 KB each: far less to decode, so
#                           the upload's share of a load is at its largest
# Needs ImageMagick; the results are committed, so building and running do not.
set -euo pipefail
bench=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$bench/pictures" "$bench/pictures-smooth"
for i in 1 2 3 4; do
  convert -size 2048x1536 -seed "$i" plasma:fractal -blur 0x1 -quality 85 -strip "$bench/pictures-smooth/picture_$i.jpg"
  convert -size 2048x1536 -seed "$i" plasma:fractal -blur 0x1 -attenuate 1.0 +noise Gaussian -quality 85 -strip \
    "$bench/pictures/picture_$i.jpg"
done
ls -l "$bench/pictures" "$bench/pictures-smooth"
