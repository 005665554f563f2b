#!/usr/bin/env bash
# Whole runs of corvane-limit timed from outside: the benchmark shape
# (mu = 1 + 1.9i, a window 4 wide, eps 1e-4, the text file written to
# /dev/null) on every CPU and on one, and the default picture of a point and
# of the cusp of 1/2; the median wall-clock seconds of N runs each.
#
#   bench/limit_runs.sh [corvane-limit] [N]     (defaults: build/src/limit/corvane-limit, 5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=timing.sh
source "$here/timing.sh"
limit=$(realpath "${1:-build/src/limit/corvane-limit}")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

shape=(-mu 1,1.9 -eps 1e-4 -window -1,-0.5,3,2.5 -text /dev/null)
time_shape() {
    local label=$1
    shift
    local times=()
    for _ in $(seq "$runs"); do
        sync
        times+=("$(seconds "$@")") || { echo "$label: the run failed" >&2; exit 1; }
    done
    printf '%s: %s s\n' "$label" "$(printf '%s\n' "${times[@]}" | median)"
}
time_shape "eps 1e-4, window 4 wide, every CPU" "$limit" "${shape[@]}"
time_shape "eps 1e-4, window 4 wide, one CPU" taskset -c 0 "$limit" "${shape[@]}"
time_shape "default picture at 1 + 1.9i (-ps)" "$limit" -mu 1,1.9 -ps point.ps
time_shape "default picture at the cusp of 1/2 (-ps)" "$limit" -cusp 1/2 -ps half.ps
