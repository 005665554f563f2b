#!/usr/bin/env bash
# .ci/install-packages against stand-in apt-get, apt-cache and dpkg-query on
# the PATH, which play a machine's package lists and dpkg's database: which
# Arb package it picks on a Debian 12-like and a Debian 13-like list, that it
# fails with one line where no package gives Arb, and that a second run finds
# nothing left to install.
#
# The stand-in apt-cache writes its answer in two pieces with a pause between,
# as the real one may: a reader that stops at the Candidate line then kills it
# with SIGPIPE, which under pipefail is what once made the script install
# Debian 12's FLINT 2 (no Arb) in place of libflint-arb-dev.
#
# usage: install_packages_test.sh SCRIPT   (the real dpkg compares versions)
set -uo pipefail
script=$(realpath "$1")
command -v dpkg > /dev/null || { echo "SKIP: no dpkg to compare versions"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir "$bin"

# State of one case in $STATE: "available" and "installed" hold "name version"
# lines for the FLINT packages; OTHERS=installed|missing says whether every
# other package counts as installed; apt-get.log records apt-get's calls.
cat > "$bin/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
format= package=
for arg; do
  case "$arg" in -W) ;; -f=*) format=${arg#-f=} ;; *) package=$arg ;; esac
done
version=$(awk -v p="$package" '$1 == p { print $2 }' "$STATE/installed")
if [[ -z $version && $package != libflint* && $(cat "$STATE/others") == installed ]]; then
  version=1.0-1
fi
if [[ -z $version ]]; then
  echo "dpkg-query: no packages found matching $package" >&2; exit 1
fi
case "$format" in
  '${Status}') printf 'install ok installed' ;;
  '${Version}') printf '%s' "$version" ;;
  *) echo "stand-in dpkg-query: format $format not played" >&2; exit 2 ;;
esac
STANDIN

cat > "$bin/apt-cache" <<'STANDIN'
#!/usr/bin/env bash
[[ $1 == policy && $# == 2 ]] || { echo "stand-in apt-cache: $* not played" >&2; exit 2; }
package=$2
candidate=$(awk -v p="$package" '$1 == p { print $2 }' "$STATE/available")
[[ -z $candidate && $package != libflint* ]] && candidate=1.0-1
[[ -z $candidate ]] && exit 0   # an unknown package: nothing on stdout
installed=$(awk -v p="$package" '$1 == p { print $2 }' "$STATE/installed")
echo "$package:"
echo "  Installed: ${installed:-(none)}"
echo "  Candidate: $candidate"
sleep 0.3
echo "  Version table:"
echo "     $candidate 500"
echo "        500 http://mirror.invalid/debian stable/main amd64 Packages"
STANDIN

cat > "$bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
echo "$*" >> "$STATE/apt-get.log"
case "$1" in
  update) exit 0 ;;
  install) shift ;;
  *) echo "stand-in apt-get: $* not played" >&2; exit 2 ;;
esac
packages=()
for arg; do [[ $arg == -* ]] || packages+=("$arg"); done
for package in "${packages[@]}"; do
  version=$(awk -v p="$package" '$1 == p { print $2 }' "$STATE/available")
  [[ -z $version && $package != libflint* ]] && version=1.0-1
  [[ -n $version ]] || { echo "E: Unable to locate package $package" >&2; exit 100; }
done
for package in "${packages[@]}"; do
  version=$(awk -v p="$package" '$1 == p { print $2 }' "$STATE/available")
  echo "$package ${version:-1.0-1}" >> "$STATE/installed"
done
STANDIN
printf '#!/bin/sh\nexec "$@"\n' > "$bin/sudo"
chmod +x "$bin"/*

debian12="libflint-arb-dev 1:2.23.0-1+b1
libflint-dev 2.9.0-5"
debian13="libflint-dev 3.2.1-1"
no_arb="libflint-dev 2.9.0-5"

failures=0
fail() { echo "FAIL [$name]: $*"; failures=$((failures + 1)); }

# name | job | package list | FLINT installed | others | status | Arb package installed | stderr
cases=(
  "debian12-fresh|all|debian12||missing|0|libflint-arb-dev|Arb: installing libflint-arb-dev"
  "debian12-certify|certify|debian12||installed|0|libflint-arb-dev|Arb: installing libflint-arb-dev"
  "debian12-flint2-present|certify|debian12|libflint-dev 2.9.0-5|installed|0|libflint-arb-dev|Arb: installing libflint-arb-dev"
  "debian13-fresh|all|debian13||missing|0|libflint-dev|Arb: installing libflint-dev"
  "debian12-arb-present|all|debian12|libflint-arb-dev 1:2.23.0-1+b1|installed|0|-|Arb: libflint-arb-dev is installed"
  "debian13-flint3-present|certify|debian13|libflint-dev 3.2.1-1|installed|0|-|Arb: libflint-dev is installed"
  "no-arb-all|all|no_arb||missing|1||no package of the lists gives Arb"
  "no-arb-certify|certify|no_arb||installed|1||no package of the lists gives Arb"
  "no-flint-at-all|certify|||installed|1||no package of the lists gives Arb"
  "program-needs-no-arb|program|no_arb||missing|0||"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name job list flint_installed others want_status want_arb want_err <<< "$row"
  export STATE=$work/state-$name
  mkdir "$STATE"
  case "$list" in
    debian12) printf '%s\n' "$debian12" ;; debian13) printf '%s\n' "$debian13" ;;
    no_arb) printf '%s\n' "$no_arb" ;; '') ;;
  esac > "$STATE/available"
  if [[ -n $flint_installed ]]; then echo "$flint_installed"; fi > "$STATE/installed"
  echo "$others" > "$STATE/others"
  : > "$STATE/apt-get.log"

  PATH=$bin:$PATH bash "$script" "$job" > "$STATE/out" 2> "$STATE/err"
  status=$?
  [[ $status == "$want_status" ]] || fail "exit status $status, expected $want_status"
  [[ -s $STATE/out ]] && fail "wrote to standard output: $(head -c 200 "$STATE/out")"

  # Which FLINT packages it installed (the ones beyond those present before).
  got_arb=$(grep -h '^install' "$STATE/apt-get.log" | tr ' ' '\n' | grep '^libflint' | sort | tr '\n' ' ')
  got_arb=${got_arb% }
  case "$want_arb" in
    -) [[ -s $STATE/apt-get.log ]] && fail "called apt-get with nothing to install: $(cat "$STATE/apt-get.log")" ;;
    *) [[ $got_arb == "$want_arb" ]] || fail "installed FLINT packages '$got_arb', expected '$want_arb'" ;;
  esac
  if [[ -n $want_err ]]; then
    grep -q -- "$want_err" "$STATE/err" || fail "standard error lacks '$want_err': $(cat "$STATE/err")"
  fi
  if ((want_status != 0)); then
    # One clear line, the last one, saying so.
    last=$(tail -n 1 "$STATE/err")
    [[ $last == install-packages:*"$want_err"* ]] || fail "last line of standard error is '$last'"
    [[ $(grep -c 'gives Arb' "$STATE/err") == 1 ]] || fail "not one line about Arb: $(cat "$STATE/err")"
  fi
  if [[ $job == all && $others == missing && $want_status == 0 ]]; then
    grep -q '^install .*libgtest-dev' "$STATE/apt-get.log" || fail "did not install the test tools"
  fi

  # After a successful run the machine has everything: a second run asks
  # apt-get for nothing.
  if ((status == 0 && want_status == 0)); then
    : > "$STATE/apt-get.log"
    PATH=$bin:$PATH bash "$script" "$job" > /dev/null 2> "$STATE/err2" \
      || fail "second run failed: $(cat "$STATE/err2")"
    [[ -s $STATE/apt-get.log ]] && fail "second run called apt-get: $(cat "$STATE/apt-get.log")"
  fi
done

((failures == 0)) && echo "all ${#cases[@]} cases pass"
((failures == 0))
