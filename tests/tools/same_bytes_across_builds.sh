#!/usr/bin/env bash
# Two builds of corvane must write the same bytes: runs both on the same
# shapes, with every file, and compares console and files byte for byte.
# Usage: tests/tools/same_bytes_across_builds.sh path/to/corvane path/to/other/corvane
set -euo pipefail
first=$(realpath "$1")
second=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shapes=(
  "-qmax 80 -rayqmax 80"
  "-qmax 500 -notpray -notnray -icasteps 20"
  "-qmax 300 -rayqmax 30 -icasteps 50"
)
status=0
for shape in "${shapes[@]}"; do
  for side in a b; do
    binary=$first
    [[ $side == b ]] && binary=$second
    mkdir -p "$work/$side"
    # shellcheck disable=SC2086
    (cd "$work/$side" && "$binary" $shape -text t.txt -mathematica m.txt -ps p.ps -tda d.txt \
      -ica c.txt >console.txt)
  done
  for file in console.txt t.txt m.txt p.ps d.txt c.txt; do
    if ! cmp -s "$work/a/$file" "$work/b/$file"; then
      echo "corvane: $file differs between the builds for $shape" >&2
      status=1
    fi
  done
  rm -rf "$work/a" "$work/b"
done
((status == 0)) && echo "same bytes from both builds for ${#shapes[@]} shapes"
exit $status
