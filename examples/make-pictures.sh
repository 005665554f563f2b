#!/usr/bin/env bash
# Makes the manual's two pictures (docs/) from scratch:
#   default-run.png          the PostScript picture of a default run, cut to
#                            its viewport rectangle by Ghostscript
#   zoom-third-to-half.png   the stretch 1/3..1/2 at order 400, with rays up
#                            to denominator 30, drawn with axes by plot.gp
#
#   examples/make-pictures.sh [corvane program] [directory for the pictures]
# (defaults: build/corvane and docs). Needs Ghostscript and gnuplot.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# gnuplot warns on every drawing when the locale's character set is not UTF-8
# (LANG unset, as on a fresh machine): draw in C.UTF-8 then, as corvane-plot does.
case "$(locale charmap 2>/dev/null)" in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
corvane=$(realpath "${1:-build/corvane}")
mkdir -p "${2:-docs}"
out=$(realpath "${2:-docs}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The default run; its text file is also the start of the zoom below.
"$corvane" -ps default-run.ps -text default-run.txt >/dev/null

# The picture is 7 inches wide and 7/1.41421 high, its lower left corner at
# 0.2 inch: 504 x 356 points from (14.4, 14.4). Moving the origin there and
# fixing the page to that size cuts off the empty page above and the rays
# beyond the viewport.
gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -sDEVICE=png16m -r100 \
   -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
   -dDEVICEWIDTHPOINTS=504 -dDEVICEHEIGHTPOINTS=356 -dFIXEDMEDIA \
   -sOutputFile="$out/default-run.png" -c "-14.4 -14.4 translate" -f default-run.ps

# A zoom: the walk restarts at the cusp of 1/3 that the default run stored.
"$corvane" -qmax 400 -rayqmax 30 -zoom default-run.txt:1/3,1/2 -text zoom.txt >/dev/null
gnuplot -e "datafile='zoom.txt'; output='$out/zoom-third-to-half.png'; labelq=7; width=1000; height=720; plottitle='Order 400 from 1/3 to 1/2, rays for q up to 30'" \
        "$here/plot.gp"

echo "$out/default-run.png"
echo "$out/zoom-third-to-half.png"
