# Shared by the whole-program timing scripts of bench/ (sourced, not run).

# The wall-clock seconds of one run of a command, its output thrown away. A
# run that fails gives no figure and a failed status (a command substitution
# does not inherit set -e, so the caller's assignment carries the failure).
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null || return
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
