#!/usr/bin/env bash
# Whole runs of corvane-dimension timed from outside: the cusp of 0/1 at
# -digits 3 and 4 and the map of one period at -digits 3; the median
# wall-clock seconds of N runs each.
#
#   bench/dimension_runs.sh [corvane-dimension] [N]   (defaults: build/src/dimension/corvane-dimension, 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=timing.sh
source "$here/timing.sh"
dimension=$(realpath "${1:-build/src/dimension/corvane-dimension}")
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

time_run() {
    local label=$1
    shift
    local times=()
    for _ in $(seq "$runs"); do
        times+=("$(seconds "$@")") || { echo "$label: the run failed" >&2; exit 1; }
    done
    printf '%s: %s s\n' "$label" "$(printf '%s\n' "${times[@]}" | median)"
}
time_run "cusp 0/1, -digits 3" "$dimension" -cusp 0/1 -digits 3
time_run "cusp 0/1, -digits 4" "$dimension" -cusp 0/1 -digits 4
time_run "map 0,1.6,2,3 at 41 x 29, -digits 3" "$dimension" -map -window 0,1.6,2,3 \
    -grid 41,29 -digits 3 -text map.txt
