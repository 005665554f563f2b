#!/usr/bin/env bash
# The sizes of corvane-limit's default pictures (the default epsilon and
# window) at 1 + 1.9i and at the cusps of 1/2, 1/3 and 3/7: the vertices of
# the text file and the bytes of the PostScript and SVG pictures, and whether
# ghostscript, xmllint and rsvg-convert open them (where installed).
#
#   bench/limit_picture_sizes.sh [corvane-limit]   (default: build/src/limit/corvane-limit)
set -euo pipefail
limit=$(realpath "${1:-build/src/limit/corvane-limit}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%-12s %10s %12s %12s %s\n' parameter vertices PostScript SVG opened
for parameter in "-mu 1,1.9" "-cusp 1/2" "-cusp 1/3" "-cusp 3/7"; do
    # shellcheck disable=SC2086
    "$limit" $parameter -text c.txt -ps c.ps -svg c.svg
    vertices=$(head -1 c.txt | sed 's/.*; \([0-9]*\) vertices.*/\1/')
    opened=""
    if command -v gs >/dev/null; then
        gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r100 -sOutputFile=p.png c.ps && opened+=" gs"
    fi
    if command -v xmllint >/dev/null; then xmllint --noout c.svg && opened+=" xmllint"; fi
    if command -v rsvg-convert >/dev/null; then rsvg-convert -o s.png c.svg && opened+=" rsvg-convert"; fi
    printf '%-12s %10s %12s %12s%s\n' "$parameter" "$vertices" "$(stat -c %s c.ps)" \
        "$(stat -c %s c.svg)" "$opened"
done
