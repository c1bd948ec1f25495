#!/usr/bin/env bash
# Regenerates the guide pictures and the icons in resources/ from the SVG drawings in resources/src/.
# Usage: tools/render-resources.sh [HICOLOR_DIR]
#   HICOLOR_DIR receives the application icon as desktop-theme PNGs (NxN/apps/callerid-test.png);
#   it defaults to resources/src/hicolor, outside resources/ so that they are not compiled in.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/resources/src
out=$root/resources
hicolor=${1:-$src/hicolor}

# /usr/local/bin may hold something else called convert; ImageMagick's own lives in /usr/bin.
if [ -x /usr/bin/convert ]; then convert=/usr/bin/convert; else convert=$(command -v convert); fi
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# picture NAME WIDTH HEIGHT: SVG drawing to a JPEG of exactly that size.
picture() {
  rsvg-convert -w "$2" -h "$3" "$src/$1.svg" -o "$work/$1.png"
  # Full-resolution chroma keeps the thin red and blue strokes and small text sharp.
  "$convert" "$work/$1.png" -background white -flatten -strip \
    -sampling-factor 4:4:4 -quality 90 "$out/$1.jpg"
}

# render NAME SIZE: the drawing at SIZE px; 16 px has a drawing of its own where one exists.
render() {
  local svg=$src/$1.svg
  [ "$2" -eq 16 ] && [ -f "$src/$1-16.svg" ] && svg=$src/$1-16.svg
  rsvg-convert -w "$2" -h "$2" "$svg" -o "$work/$1-$2.png"
}

# The images of one icon file, in order, gathered by the two helpers below.
images=()
# Palette image: only on/off transparency survives (the icon's mask), so the alpha is cut at half
# before the colours are reduced; without dithering small icons stay clean.
palette() {
  images+=("(" "$work/$1-$2.png" -channel A -threshold 50% +channel +dither -colors "$3" ")")
}
truecolour() {
  images+=("$work/$1-$2.png")
}
# icon FILE BYTES: writes the gathered images as one icon file. The classic bitmap form has a fixed
# size for a given set of images, so a different size means ImageMagick chose another form (for
# example 4 bits for a "256-colour" image whose drawing has 16 colours or fewer).
icon() {
  "$convert" "${images[@]}" "$out/$1"
  images=()
  local bytes
  bytes=$(stat -c %s "$out/$1")
  if [ "$bytes" -ne "$2" ]; then
    echo "$1: $bytes bytes, expected $2: an image is not in the intended colour depth" >&2
    exit 1
  fi
}

picture connection-guide 1024 785
picture recommended-settings 980 936

for size in 16 32 48; do
  render window-icon $size
  render application-icon $size
done

# ImageMagick writes each image in the icon's classic bitmap form: a palette image of at most
# 256 colours with 8 bits per pixel (16 colours or fewer: 4 bits), a true-colour one with 32 bits
# and alpha, each with its transparency mask.
palette window-icon 16 256; palette window-icon 32 256; palette window-icon 48 256
truecolour window-icon 16; truecolour window-icon 32; truecolour window-icon 48
icon window-icon.ico 22486

palette application-icon 16 256; palette application-icon 32 256; palette application-icon 48 256
palette application-icon 32 16
truecolour application-icon 16; truecolour application-icon 32; truecolour application-icon 48
icon application-icon.ico 23246

render guide-icon 16
palette guide-icon 16 16
icon guide-icon.ico 318

# The application icon for the desktop's icon theme.
for size in 16 32 48 64 128 256; do
  mkdir -p "$hicolor/${size}x$size/apps"
  if [ $size -eq 16 ]; then
    svg=$src/application-icon-16.svg
  else
    svg=$src/application-icon.svg
  fi
  rsvg-convert -w $size -h $size "$svg" -o "$hicolor/${size}x$size/apps/callerid-test.png"
done
