#!/usr/bin/env bash
# Share of a whole run spent writing its files: the run with its three files
# beside the same run without them, alternated, with the median of each.
# Usage: bench/whole_run.sh [path/to/corvane] [repetitions]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
binary=$(realpath "${1:-build/corvane}")
repetitions=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
args=(-qmax 1000 -rayqmax 30)
files=(-text t.txt -mathematica m.txt -ps p.ps)

with=() without=()
for ((i = 0; i < repetitions; i++)); do
  with+=("$(seconds "$binary" "${args[@]}" "${files[@]}")")
  without+=("$(seconds "$binary" "${args[@]}")")
done
w=$(printf '%s\n' "${with[@]}" | median)
wo=$(printf '%s\n' "${without[@]}" | median)
printf 'with files    %.3f s (median of %d)\n' "$w" "$repetitions"
printf 'without files %.3f s (median of %d)\n' "$wo" "$repetitions"
printf 'writing share %.1f %%\n' "$(echo "($w - $wo) / $w * 100" | bc -l)"
