#!/usr/bin/env bash
# The proven enclosures of corvane-dimension -prove at the cusp of 0/1, one
# whole run for each -digits from 2 to 13, each with its line, the printed
# width (upper less lower, as printed: rounded outward) and what
# /usr/bin/time says of it (wall and CPU seconds, peak memory).
#
#   bench/dimension_proof_runs.sh [corvane-dimension [digits...]]
#   (default: build/src/dimension/corvane-dimension, digits 2 to 13)
set -euo pipefail
dimension=$(realpath "${1:-build/src/dimension/corvane-dimension}")
shift || true
digits_list=("$@")
if [ ${#digits_list[@]} -eq 0 ]; then digits_list=(2 3 4 5 6 7 8 9 10 11 12 13); fi
for digits in "${digits_list[@]}"; do
    printf -- '-digits %s: ' "$digits"
    out=$(/usr/bin/time -f '%e s wall, %U s user, %M KB' "$dimension" -prove -cusp 0/1 -digits "$digits" 2>&1)
    line=$(printf '%s\n' "$out" | head -n 1)
    width=$(printf '%s\n' "$line" | sed -e 's/^delta in \[\([0-9.]*\), \([0-9.]*\)\].*/\2 \1/' |
        awk '{ printf "%.2g", $1 - $2 }')
    printf '%s (printed width %s); %s\n' "$line" "$width" "$(printf '%s\n' "$out" | tail -n 1)"
done
