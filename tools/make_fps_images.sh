#!/bin/sh
# Draws the director's statistics character map into Resources/: twelve cells
# of 12 x 32 points holding ". / 0 1 2 3 4 5 6 7 8 9" (the map starts at the
# full stop), as "fps_images.png" and, at twice the size, "fps_images-hd.png"
# for retina screens. White digits with a dark edge on a clear background, so
# they read over any scene. Needs ImageMagick and fonts-dejavu-core.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/Resources"
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

draw() {  # scale, output file
  s=$1
  cells=""
  i=0
  for c in . / 0 1 2 3 4 5 6 7 8 9; do
    convert -size $((12 * s))x$((32 * s)) xc:none -font "$font" -pointsize $((19 * s)) \
      -fill white -stroke '#202020' -strokewidth "$s" -gravity center -annotate +0+0 "$c" \
      "$tmp/cell$i.png"
    cells="$cells $tmp/cell$i.png"
    i=$((i + 1))
  done
  # shellcheck disable=SC2086
  convert $cells +append +repage -depth 8 -define png:color-type=6 "$out/$2"
}

draw 1 fps_images.png
draw 2 fps_images-hd.png
