#!/usr/bin/env bash
# corvane-certify across processes: the identity of corvane's default run
# (-report, -digits 20 -out) by one process of the plain build with
# -threads N beside mpirun -n N of the cluster build with -threads 1 in each
# rank, for N = 1, 4 and 7, alternated, timed from outside with
# /usr/bin/time (mpirun waits for its ranks, so their CPU is counted);
# medians of the wall seconds and of the CPU seconds (user + system) of
# each, and whether every report, digits file and summary was the same bytes;
# beside them the start and end of the job alone (mpirun -n N corvane-certify
# --version). Then the same pair for a qmax 200 file at N = 7, identified
# (3 repetitions; about a minute of CPU each run).
# Usage: bench/certify_mpi_runs.sh PLAIN_BUILD MPI_BUILD [repetitions] [cpus]
# (cpus: the taskset list every run is pinned to, 2-8 by default).
set -euo pipefail
plain=$(realpath "$1")/src/certify/corvane-certify
cluster=$(realpath "$2")/src/certify/corvane-certify
corvane=$(realpath "$1")/corvane
repetitions=${3:-5}
cpus=${4:-2-8}
if ((EUID == 0)); then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$corvane" -text default.txt >/dev/null
"$corvane" -qmax 200 -text q200.txt >/dev/null

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

same=yes
# kind (alone or job), N, file: one timed run, "wall cpu" appended to kind-N.txt
run() {
  local kind=$1 n=$2 file=$3
  local command=(taskset -c "$cpus" "$plain" -threads "$n")
  [[ $kind == job ]] && command=(taskset -c "$cpus" mpirun --bind-to none --oversubscribe -n "$n" "$cluster" -threads 1)
  /usr/bin/time -f '%e %U %S' -o time.txt "${command[@]}" -digits 20 -out run.dig -report run.rep "$file" >run.sum 2>/dev/null
  tail -1 time.txt | awk '{print $1, $2 + $3}' >>"$kind-$n.txt"
  cmp -s run.rep "$file.rep" && cmp -s run.dig "$file.dig" && cmp -s run.sum "$file.sum" || same=no
}

# file, repetitions, N...: the pairs and their medians
pairs() {
  local file=$1 count=$2 n i
  shift 2
  taskset -c "$cpus" "$plain" -threads 7 -digits 20 -out "$file.dig" -report "$file.rep" "$file" >"$file.sum" 2>/dev/null
  for n in "$@"; do
    : >"alone-$n.txt"
    : >"job-$n.txt"
    : >"start-$n.txt"
    for ((i = 0; i < count; i++)); do
      run alone "$n" "$file"
      run job "$n" "$file"
      /usr/bin/time -f '%e %U %S' -o time.txt taskset -c "$cpus" mpirun --bind-to none --oversubscribe -n "$n" "$cluster" --version >/dev/null
      tail -1 time.txt | awk '{print $1, $2 + $3}' >>"start-$n.txt"
    done
    aw=$(cut -d' ' -f1 "alone-$n.txt" | median)
    ac=$(cut -d' ' -f2 "alone-$n.txt" | median)
    jw=$(cut -d' ' -f1 "job-$n.txt" | median)
    jc=$(cut -d' ' -f2 "job-$n.txt" | median)
    sw=$(cut -d' ' -f1 "start-$n.txt" | median)
    sc=$(cut -d' ' -f2 "start-$n.txt" | median)
    echo "$file, N=$n: one process -threads $n: ${aw} s wall, ${ac} s CPU; mpirun -n $n -threads 1: ${jw} s wall, ${jc} s CPU; ratios wall $(awk -v a="$jw" -v b="$aw" 'BEGIN {printf "%.2f", a / b}'), CPU $(awk -v a="$jc" -v b="$ac" 'BEGIN {printf "%.2f", a / b}'); the job's start and end alone ${sw} s wall, ${sc} s CPU"
  done
}

pairs default.txt "$repetitions" 1 4 7
pairs q200.txt 3 7
echo "every report, digits file and summary the same bytes as one process's: $same"
