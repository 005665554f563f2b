#!/usr/bin/env bash
# The limit search's cost a node, two builds side by side: the benchmark
# corvane_limit_node_bench of each (its tracked search, and the plain search
# of bench/limit/plain_search.hpp), run one after the other N times on one
# pinned core; for each benchmark the median vertex rate of each build and
# the median of the paired ratios (new / old).
#
#   bench/limit_node_pairs.sh OLD_BENCH NEW_BENCH [N] [CORE] [FILTER]
#     (defaults: N 7, core 6, filter: every benchmark of the binary)
#
# OLD_BENCH may be the binary of an older commit with this benchmark added
# (the benchmark uses the search's public interface only).
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
runs=${3:-7}
core=${4:-6}
filter=${5:-.}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq "$runs"); do
  taskset -c "$core" "$old" --benchmark_filter="$filter" --benchmark_format=json \
    >"$work/old.$i.json" 2>/dev/null
  taskset -c "$core" "$new" --benchmark_filter="$filter" --benchmark_format=json \
    >"$work/new.$i.json" 2>/dev/null
done
python3 - "$work" "$runs" <<'EOF'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
rates = {}
for side in ("old", "new"):
    for i in range(1, runs + 1):
        with open(f"{work}/{side}.{i}.json") as f:
            for b in json.load(f)["benchmarks"]:
                rates.setdefault(b["name"], {"old": [], "new": []})[side].append(
                    b["vertices_per_s"] / 1e6)
print(f"{'benchmark':34} {'old M/s':>8} {'new M/s':>8} {'new/old':>8}   ({runs} pairs)")
for name, r in rates.items():
    ratios = [n / o for o, n in zip(r["old"], r["new"])]
    print(f"{name:34} {statistics.median(r['old']):8.2f} {statistics.median(r['new']):8.2f} "
          f"{statistics.median(ratios):8.3f}")
EOF
