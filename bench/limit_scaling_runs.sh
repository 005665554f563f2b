#!/usr/bin/env bash
# corvane-limit on many threads against a build before it, at mu = 1 + 1.9i,
# eps 1e-4 on a window 4 wide (13 million vertices): pairs of runs, the two
# builds one after the other, pinned to CPUS.
#  1. The streamed search alone (the benchmark BM_LimitStreamThreads, a sink
#     that keeps nothing) on 1 and THREADS threads: N repetitions each, the
#     medians, and THREADS threads against one.
#  2. The program with its PostScript picture on 1 and THREADS threads: N
#     pairs, the medians of the wall times (/usr/bin/time) and of the pairs'
#     ratios.
#  3. The peak memory (maximum resident set, /usr/bin/time) of the program
#     with -text on 1, 2, 4, 8, 13 and 15 threads, the median of three runs
#     each, and whether every text file is the very bytes of the one-thread
#     file of the build before.
#
#   bench/limit_scaling_runs.sh BEFORE_BUILD AFTER_BUILD [N] [THREADS] [CPUS]
#     (build trees holding src/limit/corvane-limit and
#     bench/limit/corvane_limit_bench; defaults: N 7, THREADS 15, CPUS 0-14)
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
runs=${3:-7}
threads=${4:-15}
cpus=${5:-0-14}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
shape=(-mu 1,1.9 -eps 1e-4 -window -1,-0.5,3,2.5)
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# 1. The search alone: the benchmark's median of N repetitions, in ms.
search_ms() {
    taskset -c "$cpus" "$1/bench/limit/corvane_limit_bench" \
        --benchmark_filter="LimitStreamThreads/$2/" --benchmark_repetitions="$runs" \
        --benchmark_report_aggregates_only=true 2> /dev/null |
        awk '/_median/ {print $2}'
}
for build in before after; do
    dir=${!build}
    one=$(search_ms "$dir" 1)
    many=$(search_ms "$dir" "$threads")
    printf 'search alone, %s: 1 thread %s ms, %s threads %s ms, %s times\n' "$build" "$one" \
        "$threads" "$many" "$(awk -v a="$one" -v b="$many" 'BEGIN {printf "%.2f", a / b}')"
done

# 2. The program with -ps: "before after" seconds a line.
for t in 1 "$threads"; do
    : > pairs.txt
    for _ in $(seq "$runs"); do
        line=""
        for dir in "$before" "$after"; do
            sync
            /usr/bin/time -f "%e" -o time.txt taskset -c "$cpus" "$dir/src/limit/corvane-limit" \
                "${shape[@]}" -threads "$t" -ps p.ps 2> /dev/null
            line="$line $(cat time.txt)"
        done
        echo "$line" >> pairs.txt
    done
    printf -- '-ps on %s threads: before %s s, after %s s, before/after (median of pairs) %s\n' "$t" \
        "$(awk '{print $1}' pairs.txt | median)" "$(awk '{print $2}' pairs.txt | median)" \
        "$(awk '{print $1 / $2}' pairs.txt | median)"
done

# 3. Peak memory with -text, and the bytes.
"$before/src/limit/corvane-limit" "${shape[@]}" -threads 1 -text reference.txt 2> /dev/null
for t in 1 2 4 8 13 15; do
    for build in before after; do
        dir=${!build}
        : > kb.txt
        same=yes
        for _ in 1 2 3; do
            sync
            /usr/bin/time -f "%M" -o time.txt taskset -c "$cpus" "$dir/src/limit/corvane-limit" \
                "${shape[@]}" -threads "$t" -text t.txt 2> /dev/null
            cat time.txt >> kb.txt
            cmp -s t.txt reference.txt || same=no
        done
        printf -- '-text on %s threads, %s: peak %s MB (median of 3), the same bytes: %s\n' "$t" \
            "$build" "$(awk '{print $1 / 1024}' kb.txt | median)" "$same"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
