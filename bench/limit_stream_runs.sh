#!/usr/bin/env bash
# corvane-limit streamed, against a build before it: at mu = 1 + 1.9i, eps
# 1e-4 on a window 4 wide (13 million vertices, 500 MB of text), the peak
# memory (maximum resident set, /usr/bin/time) and the wall time of -text to
# a file on one thread and on many, each pair of builds run one after the
# other, N pairs; the medians of each and of the pairs' ratios.
#
#   bench/limit_stream_runs.sh BEFORE AFTER [N] [THREADS] [CPUS]
#     (defaults: N 5, THREADS 15, CPUS 2-14: the runs are pinned there)
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
runs=${3:-5}
threads=${4:-15}
cpus=${5:-2-14}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
shape=(-mu 1,1.9 -eps 1e-4 -window -1,-0.5,3,2.5)
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# One run: "seconds kilobytes".
run() {
    local binary=$1 t=$2
    sync
    /usr/bin/time -f "%e %M" -o time.txt taskset -c "$cpus" "$binary" "${shape[@]}" -threads "$t" \
        -text a.txt 2> /dev/null
    cat time.txt
}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for t in 1 "$threads"; do
    : > pairs.txt
    for _ in $(seq "$runs"); do
        read -r bs bm < <(run "$before" "$t")
        read -r as am < <(run "$after" "$t")
        echo "$bs $bm $as $am" >> pairs.txt
    done
    printf 'threads %s: before %s s %s MB, after %s s %s MB, before/after time (median of pairs) %s\n' "$t" \
        "$(awk '{print $1}' pairs.txt | median)" "$(awk '{print $2 / 1024}' pairs.txt | median)" \
        "$(awk '{print $3}' pairs.txt | median)" "$(awk '{print $4 / 1024}' pairs.txt | median)" \
        "$(awk '{print $1 / $3}' pairs.txt | median)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
