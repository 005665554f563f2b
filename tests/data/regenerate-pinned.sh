#!/usr/bin/env bash
# Rewrites tests/data/pinned/ from the runs in tests/data/pinned-runs.txt,
# made by the given program (default: build/corvane of this checkout).
# A change here is a change of the program's output: review the diff.
# A second argument names a new directory to write them to instead.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-$here/../../build/corvane}")"
target="${2:-$here/pinned}"
if [[ $# -ge 2 && -e "$target" ]]; then
    echo "$target exists already; name a new directory" >&2
    exit 1
fi
work="$(mktemp -d)"
errors="$(mktemp)"
trap 'rm -rf "$work" "$errors"' EXIT

while read -r name arguments; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    # The arguments hold no blanks or quotes; word splitting is wanted here.
    # shellcheck disable=SC2086
    (cd "$work" && "$binary" $arguments >"$name.console" 2>"$errors") || {
        echo "run $name failed" >&2
        exit 1
    }
    if [[ -s "$errors" ]]; then
        echo "run $name wrote to standard error:" >&2
        cat "$errors" >&2
        exit 1
    fi
done <"$here/pinned-runs.txt"

if [[ $# -lt 2 ]]; then rm -rf "$target"; fi
mkdir -p "$target"
cp "$work"/* "$target/"
echo "pinned outputs written to $target"
