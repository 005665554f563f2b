#!/usr/bin/env bash
# Whole-program timings of the benchmark shapes: each shape on every CPU the
# process may use beside the same run restricted to one CPU (taskset -c 0),
# and, given a second binary (for example a build of an earlier commit),
# both binaries side by side, on all CPUs and on two (taskset -c 0,1). The
# runs of one shape alternate between the variants, so that the noise of a
# shared machine falls on all of them alike; the figures are medians.
# Every timed run is preceded by an untimed sync: a binary that writes its
# files without syncing them leaves dirty pages whose writeback would
# otherwise fall into the next run, which is usually the other variant's.
# Then the peak memory of the two largest boundaries, and the boundary loop's
# cycles per step from the benchmark binary when it is built.
#
# Usage: bench/shapes.sh [path/to/corvane] [path/to/other/corvane] [repetitions]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"
binary=$(realpath "${1:-build/corvane}")
other=${2:-}
[[ -n $other ]] && other=$(realpath "$other")
repetitions=${3:-7}
bench_binary="$(dirname "$binary")/bench/corvane_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The zoom shape reads an order-80 data file, written here first.
"$binary" -text z80.txt >/dev/null
shapes=(
  "-qmax 1000 -notpray -notnray"
  "-qmax 4000 -notpray -notnray"
  "-zoom z80.txt:1/3,1/2 -qmax 4000"
  "-qmax 80 -rayqmax 80"
  "-qmax 500 -icanosave"
  "-qmax 300 -ica i.txt -icasteps 200"
  "-qmax 1000 -rayqmax 30 -text a.txt -mathematica b.txt -ps c.ps"
)

# Variants: name and command prefix.
names=(all one)
prefixes=("" "taskset -c 0")
binaries=("$binary" "$binary")
if [[ -n $other ]]; then
  names+=(other-all two other-two)
  prefixes+=("" "taskset -c 0,1" "taskset -c 0,1")
  binaries+=("$other" "$binary" "$other")
fi

printf '%-62s' "shape (median of $repetitions, seconds)"
for name in "${names[@]}"; do printf '%10s' "$name"; done
printf '%10s' "all/one"
[[ -n $other ]] && printf '%10s%10s' "speed-up" "2 cores"
printf '\n'
for shape in "${shapes[@]}"; do
  declare -A times=()
  for ((i = 0; i < repetitions; i++)); do
    for v in "${!names[@]}"; do
      sync
      # shellcheck disable=SC2086
      times[$v]+="$(seconds ${prefixes[$v]} "${binaries[$v]}" $shape) "
    done
  done
  declare -A medians=()
  printf '%-62s' "$shape"
  for v in "${!names[@]}"; do
    medians[$v]=$(printf '%s\n' ${times[$v]} | median)
    printf '%10.3f' "${medians[$v]}"
  done
  printf '%9.2fx' "$(echo "${medians[1]} / ${medians[0]}" | bc -l)"
  if [[ -n $other ]]; then
    printf '%9.2fx' "$(echo "${medians[2]} / ${medians[0]}" | bc -l)"
    printf '%9.2fx' "$(echo "${medians[4]} / ${medians[3]}" | bc -l)"
  fi
  printf '\n'
  unset times medians
done

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
for order in 2000 8000; do
  printf '\npeak memory, -qmax %s -notpray -notnray: %s KB' "$order" "$(peak "$binary" -qmax "$order" -notpray -notnray)"
  [[ -n $other ]] && printf ' (other: %s KB)' "$(peak "$other" -qmax "$order" -notpray -notnray)"
done
printf '\n'

if [[ -x $bench_binary ]]; then
  echo
  "$bench_binary" --benchmark_filter=StepCycles 2>/dev/null | grep -E 'median|cycles' || true
fi
