#!/usr/bin/env bash
# The time of one whole CI run, as CI runs it: `.ci/run` in a fresh clone of
# this repository's HEAD (CI=true), on the CPUs given (a taskset list, such as
# 0,1 for a two-core machine; all of them when none is given). Prints the
# commit, the load average before and after, the stage times .ci/run prints
# at its end and /usr/bin/time's figures; the run's whole log is kept.
#   bench/ci_run_timing.sh [CPU-LIST] [CLONE-DIRECTORY]
set -euo pipefail
cpus=${1:-}
clone=${2:-$(mktemp -d /tmp/corvane-ci-XXXXXX)}
source_dir=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
rm -rf "$clone"
git clone -q "$source_dir" "$clone"
echo "commit $(git -C "$clone" rev-parse --short HEAD), on CPUs ${cpus:-all} ($(date -u '+%F %H:%M UTC'))"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
pin=()
[[ -n $cpus ]] && pin=(taskset -c "$cpus")
status=0
(cd "$clone" && CI=true /usr/bin/time -f '%e s wall, %U s user, %S s system' \
   "${pin[@]}" .ci/run) > "$clone.log" 2>&1 || status=$?
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
sed -n '/^== stage times/,$p' "$clone.log"
echo "log: $clone.log"
exit "$status"
