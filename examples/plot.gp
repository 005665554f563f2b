# Draws a corvane text data file with axes: the boundary in black, positive
# rays from red to magenta and negative rays from green to yellow (the colours
# of the PostScript picture), with a key, axes labelled Re μ and Im μ, and
# the cusps of small denominators labelled just above their cusp, where the
# slice's boundary never runs (a cusp is a peak of the boundary). The range is
# the file's viewport with a margin for those labels; rays are clipped to it.
#
#   corvane-plot corvane.txt corvane.png           (the installed command)
#   gnuplot -c examples/plot.gp corvane.txt corvane.png
#   gnuplot -e "datafile='corvane.txt'; output='corvane.png'" examples/plot.gp
#
# Variables (set them with -e before the script; with -c the first two
# arguments are datafile and output):
#   datafile   the text data file (written with corvane -text)      required
#   output     the picture; .png, .pdf or .svg picks the format     required
#   labelq     label the cusps whose denominator is at most this    0 (none)
#   width, height   size in pixels (PNG, SVG; PDF at 200 per inch)  1200, 850
#   plottitle  a title above the plot                               none
#   showkey    1 draws the key below the plot, 0 leaves it out      1

if (!exists("datafile") && ARGC >= 1) datafile = ARG1
if (!exists("output") && ARGC >= 2) output = ARG2
if (!exists("datafile") || !exists("output")) {
    print "usage: gnuplot -c plot.gp run.txt run.png"
    exit status 2
}
if (!exists("labelq")) labelq = 0
if (!exists("width")) width = 1200
if (!exists("height")) height = 850
if (!exists("plottitle")) plottitle = ""
if (!exists("showkey")) showkey = 1
if (!exists("progname")) progname = "plot.gp"

# A text in single quotes for the shell, whatever it holds.
shellquoted(text) = "'" . shellquotedrest(text) . "'"
shellquotedrest(text) = strstrt(text, "'") == 0 ? text : \
    text[1:strstrt(text, "'") - 1] . "'\\''" . shellquotedrest(text[strstrt(text, "'") + 1:])

here = system("dirname " . shellquoted(ARG0))
reader = "awk -f " . shellquoted(here . "/text-data.awk") . " -v what="
quoted = shellquoted(datafile)

kind = output[strlen(output) - 3:]
if (kind eq ".png") {
    set terminal pngcairo size width, height enhanced font "DejaVu Sans,11"
} else {
    if (kind eq ".pdf") {
        set terminal pdfcairo size (width / 200.0), (height / 200.0) enhanced font "DejaVu Sans,8" linewidth 0.8
    } else {
        if (kind eq ".svg") {
            set terminal svg size width, height enhanced font "DejaVu Sans,11" background "white"
        } else {
            print progname . ": output must end in .png, .pdf or .svg: " . output
            exit status 2
        }
    }
}
viewport = system(reader . "viewport " . quoted)
if (words(viewport) != 4) {
    print progname . ": no viewport line in " . datafile
    exit status 1
}
left = real(word(viewport, 1)); bottom = real(word(viewport, 2))
right = real(word(viewport, 3)); top = real(word(viewport, 4))
set output output

# A margin of 3 % of the width at the sides and 6 % of the height at the top,
# where the labels of cusps at the viewport's edges and top go.
padx = 0.03 * (right - left)
set xrange [left - padx : right + padx]
set yrange [bottom : top + 0.06 * (top - bottom)]
set size ratio -1
set clip two
set encoding utf8
set xlabel "Re μ"
set ylabel "Im μ"
set grid lc rgb "#dddddd"
set title plottitle
set tics out nomirror
set style textbox opaque noborder margins 1, 0.5
if (showkey) {
    set key below horizontal center Left reverse samplen 2 width 1 spacing 1.3
} else {
    set key off
}

# Only what the file holds is plotted: gnuplot warns about an empty source.
counts = system(reader . "counts -v labelq=" . labelq . " " . quoted)
sections = system(reader . "sections " . quoted)
raysource = "< " . reader . "rays " . quoted
boundarysource = "< " . reader . "boundary " . quoted
labelsource = "< " . reader . "labels -v labelq=" . labelq . " " . quoted
layers = "boundarysource using 1:2 with lines lw 1.5 lc rgb 'black' title 'boundary'"
if (int(word(counts, 1)) > 0) {
    layers = "raysource using 1:2:3 with lines lw 1 lc rgb variable notitle, " . layers
}
if (int(word(sections, 2)) > 0) {
    layers = layers . ", keyentry with lines lw 2 lc rgb '#ff0080'" \
                    . " title 'positive rays, p/q 0 → 1: red → magenta'"
}
if (int(word(sections, 1)) > 0) {
    layers = layers . ", keyentry with lines lw 2 lc rgb '#80ff00'" \
                    . " title 'negative rays, p/q 0 → 1: green → yellow'"
}
# Each label sits centred just above its cusp, in a white box over the rays.
if (int(word(counts, 2)) > 0) {
    layers = layers . ", labelsource using 1:2 with points pt 7 ps 0.5 lc rgb 'black'" \
                    . " title sprintf('cusps p/q, q ≤ %d', labelq)" \
                    . ", labelsource using 1:2:3 with labels center offset 0, 0.95 boxed" \
                    . " font ',9' notitle"
}
eval "plot " . layers
set output
