#!/usr/bin/env bash
# corvane-dimension's two methods side by side at the cusp of 0/1, timed from
# outside: the default run (the collocation, 12 digits) on one thread and on
# 13, and McMullen's method at its default 4 digits, the three commands run
# in turn N times (paired, so that the machine's load falls on all alike);
# the median wall-clock seconds of each and the line each prints.
#
#   bench/dimension_collocation_runs.sh [corvane-dimension] [N]   (defaults: build/src/dimension/corvane-dimension, 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=timing.sh
source "$here/timing.sh"
dimension=$(realpath "${1:-build/src/dimension/corvane-dimension}")
runs=${2:-3}
labels=("collocation, -threads 1" "collocation, -threads 13" "McMullen -digits 4, -threads 13")
commands=("$dimension -cusp 0/1 -threads 1" "$dimension -cusp 0/1 -threads 13"
          "$dimension -cusp 0/1 -method mcmullen -digits 4 -threads 13")
declare -A times
for _ in $(seq "$runs"); do
    for i in "${!commands[@]}"; do
        # shellcheck disable=SC2086
        times[$i]+="$(seconds ${commands[$i]}) " || { echo "${labels[$i]}: the run failed" >&2; exit 1; }
    done
done
for i in "${!commands[@]}"; do
    # shellcheck disable=SC2086
    printf '%s: %s s  %s\n' "${labels[$i]}" "$(printf '%s\n' ${times[$i]} | median)" \
        "$(${commands[$i]})"
done
