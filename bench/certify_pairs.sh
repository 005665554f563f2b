#!/usr/bin/env bash
# corvane-certify of two builds side by side, whole runs timed from outside
# with /usr/bin/time, new and old alternated, medians of the CPU seconds
# (user + system): the default run's file with identity, -cusp 499/1000 and
# -cusp 1/1000 on one thread, and the distances alone (-noidentify) of a
# qmax 1000 boundary file; then whether the report and the summary of the
# default run and the qmax 1000 file are the same bytes (and, where not,
# how many distances are larger or smaller).
# Usage: bench/certify_pairs.sh NEW_BUILD OLD_BUILD [repetitions] [threads]
set -euo pipefail
new=$(realpath "$1")
old=$(realpath "$2")
repetitions=${3:-5}
threads=${4:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$new/corvane" -text default.txt >/dev/null
"$new/corvane" -qmax 1000 -notpray -notnray -text q1000.txt >/dev/null

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# name, repetitions, then the arguments of corvane-certify
pair() {
  local name=$1 count=$2 i build
  shift 2
  : >new.txt
  : >old.txt
  for ((i = 0; i < count; i++)); do
    for build in new old; do
      local dir=$new
      [[ $build == old ]] && dir=$old
      /usr/bin/time -f '%U %S' -o time.txt "$dir/src/certify/corvane-certify" "$@" >/dev/null 2>&1 || true
      tail -1 time.txt | awk '{print $1 + $2}' >>"$build.txt"
    done
  done
  local a b
  a=$(median <new.txt)
  b=$(median <old.txt)
  echo "$name: new $a s CPU, old $b s CPU, ratio $(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')"
}

pair "default run, identity, -threads $threads" "$repetitions" -threads "$threads" default.txt
pair "-cusp 499/1000, one thread" "$repetitions" -threads 1 -cusp 499/1000
pair "-cusp 1/1000, one thread" 1 -threads 1 -cusp 1/1000
pair "qmax 1000 distances, -threads $threads" "$repetitions" -threads "$threads" -noidentify q1000.txt

for file in default.txt q1000.txt; do
  flag=-identify
  [[ $file == q1000.txt ]] && flag=-noidentify
  "$new/src/certify/corvane-certify" -threads "$threads" $flag -report new.rep "$file" >new.sum || true
  "$old/src/certify/corvane-certify" -threads "$threads" $flag -report old.rep "$file" >old.sum || true
  if cmp -s new.rep old.rep && cmp -s new.sum old.sum; then
    echo "$file: the same report and summary"
  else
    paste -d '\t' old.rep new.rep | awk -F '\t' '$1 != $2 {
        split($1, a, " "); split($2, b, " ");
        if (b[5] + 0 > a[5] + 0) larger++; else if (b[5] + 0 < a[5] + 0) smaller++; else other++
      } END {printf "%s: report lines differ: %d distances larger, %d smaller, %d other\n", FILENAME, larger, smaller, other}' FILENAME="$file"
    cmp -s new.sum old.sum || { echo "$file: summaries differ:"; diff old.sum new.sum || true; }
  fi
done
