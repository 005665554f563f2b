# Turns a corvane text data file into the columns that plot.gp draws.
#   awk -v what=viewport  f   left bottom right top, on one line
#   awk -v what=boundary  f   x y of every cusp, in walk order
#   awk -v what=rays      f   x y colour, one block per ray (negative rays
#                             first, then positive, as in the picture); every
#                             ray starts at its cusp; colour is 0xRRGGBB
#   awk -v what=labels -v labelq=Q f   x y p/q of the cusps with q <= Q
#   awk -v what=counts -v labelq=Q f   the number of rays and of labels
#   awk -v what=sections f    the number of negative and of positive rays
# The layout read here is the text file's: two viewport lines, the boundary
# header, "N points in total", N lines "x y p q", then the two ray sections,
# each a header, "K rays in total" and blocks "newray n p q" of n lines "x y".

function colour(red, green, blue) {
    return int(red * 255 + 0.5) * 65536 + int(green * 255 + 0.5) * 256 + int(blue * 255 + 0.5)
}

NR == 2 && what == "viewport" { gsub(",", " "); print; exit }
NR == 4 { points = $1 + 0; next }
NR > 4 && NR <= 4 + points {
    cusp[$3 " " $4] = $1 " " $2
    if (what == "boundary") print $1, $2
    if ($4 + 0 <= labelq + 0) {
        ++labels
        if (what == "labels") printf "%s %s \"%s/%s\"\n", $1, $2, $3, $4
    }
    next
}
/^pray - / { section = "positive"; next }
/^nray - / { section = "negative"; next }
/^newray / {
    ++rays
    ++inSection[section]
    left = $2 + 0; value = $3 / $4
    rgb = section == "positive" ? colour(1, 0, value) : colour(value, 1, 0)
    block = ""
    # The negative section leaves the cusp out; the picture starts every ray there.
    if (section == "negative" && (($3 " " $4) in cusp)) block = cusp[$3 " " $4] " " rgb "\n"
    next
}
left > 0 {
    block = block $1 " " $2 " " rgb "\n"
    if (--left == 0) {
        if (section == "negative") negative = negative block "\n"
        else positive = positive block "\n"
    }
    next
}
END {
    if (what == "rays") printf "%s%s", negative, positive
    if (what == "counts") print rays + 0, labels + 0
    if (what == "sections") print inSection["negative"] + 0, inSection["positive"] + 0
}
