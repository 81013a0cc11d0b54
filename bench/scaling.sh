#!/usr/bin/env bash
# Checks that no step grows faster than n log n: measures the processor time (user
# plus system, which the machine's disk and neighbours disturb less than the wall
# clock) of `orbenal filter` (default options) on generated files of n and 4n scans,
# and of n and 4n peaks per scan, and prints the ratios (at most about 4.5 for
# n log n). Median of 5 runs each.
source "$(dirname "$0")/lib.sh"
prepare orbenal orbenal_generate_mgf
work=build/bench
mkdir -p "$work"

seconds() {  # median of 5 runs on the file $1
  for _ in 1 2 3 4 5; do
    rm -f "$(dirname "$1")/Dynamic_$(basename "$1").MGF"
    # the shell's own timer reads the processor time to the millisecond
    { TIMEFORMAT='%3U %3S'; time build/release/src/orbenal filter --quiet --list /dev/null/none "$1" 2>/dev/null; } \
      2>"$work/time.txt"
    awk '{ print $1 + $2 }' "$work/time.txt"
  done | sort -g | sed -n 3p
}

compare() {  # name, scans and peak range of the small file, then of the large one
  local name=$1
  build/release/bench/orbenal_generate_mgf "$work/small.mgf" "$2" 1 "$3" "$4"
  build/release/bench/orbenal_generate_mgf "$work/large.mgf" "$5" 1 "$6" "$7"
  local small large
  small=$(seconds "$work/small.mgf")
  large=$(seconds "$work/large.mgf")
  awk -v n="$name" -v s="$small" -v l="$large" 'BEGIN { printf "%-24s %.3f s -> %.3f s  ratio %.2f\n", n, s, l, l / s }'
}

compare "scans x4" 10000 100 400 40000 100 400
compare "peaks per scan x4" 100 40000 40000 100 160000 160000
compare "one scan, peaks x4" 1 2000000 2000000 1 8000000 8000000
