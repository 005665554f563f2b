# Draws a corvane text data file with axes: the boundary in black, positive
# rays from red to magenta and negative rays from green to yellow (the colours
# of the PostScript picture), in the file's viewport, with rays clipped to it.
#
#   gnuplot -e "datafile='corvane.txt'; output='corvane.png'" examples/plot.gp
#
# Variables (set them with -e before the script):
#   datafile   the text data file (written with corvane -text)      required
#   output     the picture; .png, .pdf or .svg picks the format     required
#   labelq     label the cusps whose denominator is at most this    0 (none)
#   width, height   size in pixels (PNG, SVG; PDF at 100 per inch)  1200, 850
#   plottitle  a title above the plot                               none

if (!exists("datafile") || !exists("output")) {
    print "usage: gnuplot -e \"datafile='run.txt'; output='run.png'\" plot.gp"
    exit status 2
}
if (!exists("labelq")) labelq = 0
if (!exists("width")) width = 1200
if (!exists("height")) height = 850
if (!exists("plottitle")) plottitle = ""

here = system("dirname '" . ARG0 . "'")
reader = "awk -f '" . here . "/text-data.awk' -v what="
quoted = "'" . datafile . "'"

kind = output[strlen(output) - 3:]
if (kind eq ".png") {
    set terminal pngcairo size width, height enhanced font "DejaVu Sans,11"
} else {
    if (kind eq ".pdf") {
        set terminal pdfcairo size (width / 100.0), (height / 100.0) enhanced font "DejaVu Sans,9"
    } else {
        if (kind eq ".svg") {
            set terminal svg size width, height enhanced font "DejaVu Sans,11" background "white"
        } else {
            print "plot.gp: output must end in .png, .pdf or .svg: " . output
            exit status 2
        }
    }
}
set output output

viewport = system(reader . "viewport " . quoted)
if (words(viewport) != 4) {
    print "plot.gp: no viewport line in " . datafile
    exit status 1
}
left = real(word(viewport, 1)); bottom = real(word(viewport, 2))
right = real(word(viewport, 3)); top = real(word(viewport, 4))

set xrange [left:right]
set yrange [bottom:top]
set size ratio -1
set clip two
set xlabel "Re mu"
set ylabel "Im mu"
set grid lc rgb "#dddddd"
set key off
set title plottitle
set tics out nomirror

# Only what the file holds is plotted: gnuplot warns about an empty source.
counts = system(reader . "counts -v labelq=" . labelq . " " . quoted)
raysource = "< " . reader . "rays " . quoted
boundarysource = "< " . reader . "boundary " . quoted
labelsource = "< " . reader . "labels -v labelq=" . labelq . " " . quoted
layers = "boundarysource using 1:2 with lines lw 1.5 lc rgb 'black'"
if (int(word(counts, 1)) > 0) {
    layers = "raysource using 1:2:3 with lines lw 1 lc rgb variable, " . layers
}
if (int(word(counts, 2)) > 0) {
    layers = layers . ", labelsource using 1:2:3 with labels point pt 7 ps 0.4 lc rgb 'black'" \
                    . " offset -1.5, -0.9 font ',9'"
}
eval "plot " . layers
set output
