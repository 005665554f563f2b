#!/usr/bin/env bash
# A zoom, step by step: a default run, then ever smaller stretches of its
# boundary at ever larger orders, each read from the text file of the step
# before, each drawn with plot.gp when gnuplot is there.
#
#   examples/zoom-walkthrough.sh [corvane program] [directory for the files]
# (defaults: build/corvane and a new directory zoom-walkthrough).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# gnuplot warns on every drawing when the locale's character set is not UTF-8
# (LANG unset, as on a fresh machine): draw in C.UTF-8 then, as corvane-plot does.
case "$(locale charmap 2>/dev/null)" in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
corvane=$(realpath "${1:-build/corvane}")
mkdir -p "${2:-zoom-walkthrough}"
cd "${2:-zoom-walkthrough}"

say() { printf '\n== %s\n' "$*"; }
cusps() { sed -n 4p "$1"; }
draw() {
  if command -v gnuplot >/dev/null; then
    gnuplot -e "datafile='$1'; output='${1%.txt}.png'; labelq=$2; plottitle='$3'" "$here/plot.gp"
    echo "drawn: ${1%.txt}.png"
  fi
}

say "1. A default run: order 80, rays up to denominator 10."
"$corvane" -text step1.txt >/dev/null
echo "step1.txt: $(cusps step1.txt)"
draw step1.txt 3 "Order 80"

say "2. The stretch from 1/3 to 1/2 at order 400."
# The walk starts at the cusp of 1/3 as step1.txt stores it and ends at 1/2,
# which must be in the file too. The rays are those of the stretch's cusps.
"$corvane" -qmax 400 -rayqmax 30 -zoom step1.txt:1/3,1/2 -text step2.txt >/dev/null
echo "step2.txt: $(cusps step2.txt), the first $(sed -n 5p step2.txt | cut -d' ' -f3-4 | tr ' ' /)"
draw step2.txt 7 "Order 400 from 1/3 to 1/2"

say "3. Inside that stretch, from 2/5 to 3/7 at order 2000."
# 2/5 and 3/7 are cusps of step2.txt, which is read like any other text file.
"$corvane" -qmax 2000 -rayqmax 60 -zoom step2.txt:2/5,3/7 -text step3.txt >/dev/null
echo "step3.txt: $(cusps step3.txt)"
draw step3.txt 12 "Order 2000 from 2/5 to 3/7"

say "4. Fractions are matched as written, and must be in the file."
# 2/4 is not 1/2 here; the run is refused with exit status 255.
set +e
"$corvane" -zoom step1.txt:1/3,2/4; echo "exit status $?"
# A fraction with a denominator above the earlier order is not in its file.
"$corvane" -zoom step1.txt:1/3,41/81; echo "exit status $?"
set -e
