# Sourced by the benchmarks, from the project's root: builds the release targets they
# name (after installing what is needed) and gives them build/bench and median().
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# prepare [--peers|--workflow] TARGET...
prepare() {
  local install=()
  if [[ ${1:-} == --peers || ${1:-} == --workflow ]]; then install=("$1"); shift; fi
  bash scripts/install-deps.sh "${install[@]}"
  export CCACHE_BASEDIR="$PWD"
  cmake --preset release >/dev/null
  cmake --build --preset release --target "$@" >/dev/null
  mkdir -p build/bench
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Before a timed run: earlier runs' writes must not slow it down, and its inputs must
# be read from memory, not from the disk (this machine's page cache drops files early).
settle() {
  sync
  cat "$@" >/dev/null
}
