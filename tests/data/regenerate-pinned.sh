#!/usr/bin/env bash
# Rewrites tests/data/pinned/ from the runs in tests/data/pinned-runs.txt,
# made by the given program (default: build/corvane of this checkout).
# A change here is a change of the program's output: review the diff.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-$here/../../build/corvane}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

while read -r name arguments; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    # The arguments hold no blanks or quotes; word splitting is wanted here.
    # shellcheck disable=SC2086
    (cd "$work" && "$binary" $arguments >"$name.console" 2>"$work.stderr") || {
        echo "run $name failed" >&2
        exit 1
    }
    if [[ -s "$work.stderr" ]]; then
        echo "run $name wrote to standard error:" >&2
        cat "$work.stderr" >&2
        exit 1
    fi
done <"$here/pinned-runs.txt"
rm -f "$work.stderr"

rm -rf "$here/pinned"
mkdir "$here/pinned"
cp "$work"/* "$here/pinned/"
echo "pinned outputs written to $here/pinned"
