#!/bin/sh
# Re-renders resources/images, resources/glyphs and resources/icons from the drawings in this folder (needs rsvg-convert, ImageMagick, python3).
# icon.svg is also installed as the program's scalable icon; its fixed sizes go to icons/hicolor/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
res=$(dirname "$here")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# picture.svg width height -> JPEG on a white ground, no metadata
jpeg() {
    rsvg-convert -w "$2" -h "$3" "$here/$1.svg" -o "$tmp/$1.png"
    convert "$tmp/$1.png" -background white -alpha remove -alpha off -strip \
        -sampling-factor 1x1 -quality 92 "$res/images/$1.jpg"
}

mkdir -p "$res/images" "$res/glyphs" "$res/icons"
jpeg basket 153 114
jpeg twins 153 114
jpeg egg 187 120
jpeg banner 400 110

rsvg-convert -w 140 -h 84 "$here/logo.svg" -o "$tmp/logo.png"
convert "$tmp/logo.png" -background white -alpha remove -alpha off -strip \
    -type TrueColor BMP3:"$res/images/logo.bmp"

# glyphs are written straight as XPM; the window's icon goes through an XPM too
python3 "$here/pixels.py" "$res/glyphs" "$tmp/nidora.xpm"
convert "$tmp/nidora.xpm" -strip -define png:bit-depth=4 \
    PNG8:"$res/icons/nidora.png"
convert "$tmp/nidora.xpm" -colors 16 "$res/icons/nidora.ico"

# the installed icon in the usual fixed sizes, beside the scalable drawing:
# 16, 22 and 24 pixels from the drawings made on their own grids
for n in 16 22 24 32 48 64 128 256; do
    case $n in
        16) art=icon-16.svg ;;
        22|24) art=icon-24.svg ;;
        *) art=icon.svg ;;
    esac
    mkdir -p "$res/icons/hicolor/${n}x$n/apps"
    rsvg-convert -w "$n" -h "$n" "$here/$art" -o "$res/icons/hicolor/${n}x$n/apps/nidora.png"
done
