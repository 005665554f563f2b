#!/usr/bin/env bash
# Whole runs of corvane-certify, timed from outside with /usr/bin/time: the
# distances alone (-noidentify) of the boundary files of qmax 200 (with its
# rays) and qmax 1000, and -digits 50 and -digits 500 on the default run; the
# default run with identity (every cusp the cusp, every ray point on its ray);
# -cusp 3/7 -digits 100; the qmax 1000 file on one thread; and every cusp of
# qmax 200 and ray point of rayqmax 30 identified. Prints the
# median wall time and CPU time of each, and the summary line of the qmax
# 1000 file (its worst distance).
# Usage: bench/certify_runs.sh [build dir] [repetitions]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
build=$(realpath "${1:-build}")
repetitions=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/corvane" -text default.txt >/dev/null
"$build/corvane" -qmax 200 -text q200.txt >/dev/null
"$build/corvane" -qmax 200 -rayqmax 30 -text q200r30.txt >/dev/null
"$build/corvane" -qmax 1000 -notpray -notnray -text q1000.txt >/dev/null
certify=$build/src/certify/corvane-certify

# name, repetitions, threads, then the arguments of corvane-certify (which
# are given -threads). Exit status 1 (points not proved) is a result; 2 is an
# error, which ends the script. time writes a line of its own before the
# figures when the status is not 0, so the figures are its last line.
measure() {
  local name=$1 count=$2 threads=$3 walls=() cpus=() status
  shift 3
  for ((i = 0; i < count; i++)); do
    status=0
    /usr/bin/time -f '%e %U %S' -o time.txt "$certify" -threads "$threads" "$@" \
      >summary.txt 2>errors.txt || status=$?
    if ((status > 1)); then
      echo "corvane-certify $* failed (status $status):" >&2
      cat errors.txt >&2
      exit 1
    fi
    read -r wall user system < <(tail -1 time.txt)
    walls+=("$wall")
    cpus+=("$(echo "$user + $system" | bc -l)")
  done
  printf '%-28s wall %6.2f s   cpu %7.2f s   (medians of %d, %s threads)\n' "$name" \
    "$(printf '%s\n' "${walls[@]}" | median)" "$(printf '%s\n' "${cpus[@]}" | median)" \
    "$count" "$threads"
}

all=$(nproc)
measure "qmax 200, with rays" "$repetitions" "$all" -noidentify q200.txt
measure "qmax 1000" "$repetitions" "$all" -noidentify q1000.txt
head -1 summary.txt
measure "default run, -digits 50" "$repetitions" "$all" -noidentify -digits 50 -out d.txt default.txt
measure "default run, -digits 500" "$repetitions" "$all" -noidentify -digits 500 -out d.txt default.txt
measure "default run, identified" "$repetitions" "$all" default.txt
head -2 summary.txt
measure "-cusp 3/7 -digits 100" "$repetitions" "$all" -cusp 3/7 -digits 100
# One thread takes minutes: once is enough to see the ratio.
measure "qmax 1000, one thread" 1 1 -noidentify q1000.txt
measure "default run, identified, one thread" 1 1 default.txt
# Minutes of CPU: once.
measure "qmax 200, rays to 30, identified" 1 "$all" q200r30.txt
head -2 summary.txt
