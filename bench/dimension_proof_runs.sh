#!/usr/bin/env bash
# The proven enclosures of corvane-dimension -prove at the cusp of 0/1, one
# whole run for each -digits from 2 to 4, each with its line and what
# /usr/bin/time says of it (wall and CPU seconds, peak memory).
#
#   bench/dimension_proof_runs.sh [corvane-dimension]   (default: build/src/dimension/corvane-dimension)
set -euo pipefail
dimension=$(realpath "${1:-build/src/dimension/corvane-dimension}")
for digits in 2 3 4; do
    printf -- '-digits %s: ' "$digits"
    /usr/bin/time -f '%e s wall, %U s user, %M KB' "$dimension" -prove -cusp 0/1 -digits "$digits" 2>&1
done
