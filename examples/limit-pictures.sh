#!/usr/bin/env bash
# Makes the manual's pictures of corvane-limit (docs/) from scratch:
#   limit-slice.png      the boundary of the slice (corvane's default run) with
#                        the two parameters below marked, drawn by gnuplot
#   limit-point.png      the limit set at mu = 1 + 1.9i, inside the slice
#   limit-cusp-half.png  the limit set at the cusp of 1/2, mu = 1 + i sqrt(3),
#                        where W_{1/2} = bbA is parabolic
# The two limit sets are corvane-limit's PostScript pictures of its default
# window (one period, 0 <= Re z <= 2), cut to the window by Ghostscript.
#
#   examples/limit-pictures.sh [corvane] [corvane-limit] [directory for the pictures]
# (defaults: build/corvane, build/src/limit/corvane-limit and docs). Needs
# Ghostscript and gnuplot.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
corvane=$(realpath "${1:-build/corvane}")
limit=$(realpath "${2:-build/src/limit/corvane-limit}")
mkdir -p "${3:-docs}"
out=$(realpath "${3:-docs}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The window's picture is W x H world units at one scale, the smaller of
# 7/W and 11/H inches a unit, its lower left corner at 0.2 inch; the window
# is in the text file's header ("window L B R T").
cut() {
    local name=$1
    read -r width height < <(awk 'NR == 1 {
        for (i = 1; i <= NF; ++i) if ($i == "window") { l = $(i+1); b = $(i+2); r = $(i+3); t = $(i+4) }
        w = r - l; h = t - b; s = 7 / w; if (11 / h < s) s = 11 / h
        printf "%d %d\n", w * s * 72 + 0.5, h * s * 72 + 0.5 }' "$name.txt")
    gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -sDEVICE=png16m -r72 \
       -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
       -dDEVICEWIDTHPOINTS="$width" -dDEVICEHEIGHTPOINTS="$height" -dFIXEDMEDIA \
       -sOutputFile="$out/$name.png" -c "-14.4 -14.4 translate" -f "$name.ps"
}

"$limit" -mu 1,1.9 -text limit-point.txt -ps limit-point.ps
cut limit-point
"$limit" -cusp 1/2 -text limit-cusp-half.txt -ps limit-cusp-half.ps
cut limit-cusp-half

# The slice with the two parameters; the cusp of 1/2 as corvane-limit took it.
"$corvane" -text slice.txt >/dev/null
awk -v what=boundary -f "$here/text-data.awk" slice.txt > boundary.dat
half=$(awk 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "mu" && $(i+1) == "=") { print $(i+2), $(i+4) } }' limit-cusp-half.txt)
gnuplot <<GNUPLOT
set terminal pngcairo size 504,300 font "sans,10"
set output "$out/limit-slice.png"
set ytics 0.1
set xrange [-0.05:2.05]
set yrange [1.55:2.05]
set xlabel "Re mu"
set ylabel "Im mu"
set key off
set title "The slice boundary (order 80) and the two parameters"
set label 1 "1 + 1.9i" at 1.04,1.92
set label 2 "cusp of 1/2" at 1.04,1.70
plot "boundary.dat" with lines lc rgb "black", \
     "-" with points pt 7 ps 1.2 lc rgb "#c00000"
1 1.9
$half
e
GNUPLOT

echo "$out/limit-slice.png"
echo "$out/limit-point.png"
echo "$out/limit-cusp-half.png"
