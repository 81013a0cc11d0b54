#!/usr/bin/env bash
# Times `orbenal filter` on a generated MGF of about 200 MB: the reformat path
# (RbAllPeaks) and the default options, MGF output, on one core and then on two with
# --jobs 2 (one file: the spare thread reads and writes it in parts), 5 runs each.
# Prints the median throughput in MB/s of input and the median peak resident memory.
# Each run writes its output afresh; replacing an existing output costs more on
# ext4, which flushes a file renamed over another. User and system time are shown
# apart: where freed memory goes back to the host, the system's share (zeroing fresh
# pages) changes from run to run far more than the program's own.
#
#   bench/run.sh [SCANS] [RUNS]
source "$(dirname "$0")/lib.sh"
prepare orbenal orbenal_generate_mgf
scans=${1:-42000}
runs=${2:-5}
work=build/bench
mkdir -p "$work"
input="$work/generated_$scans.mgf"
[ -f "$input" ] || build/release/bench/orbenal_generate_mgf "$input" "$scans" 1
bytes=$(stat -c %s "$input")
echo "input: $input ($((bytes / 1000000)) MB)"

measure() {  # NAME CPUS OPTION...
  local name=$1 cpus=$2; shift 2
  local times=() users=() systems=() rss=()
  for _ in $(seq "$runs"); do
    rm -f "$work"/*_generated_"$scans".mgf.MGF  # a fresh output, as a first run writes
    settle "$input"
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" \
      taskset -c "$cpus" build/release/src/orbenal filter --quiet --list /dev/null/none "$@" "$input" 2>/dev/null
    read -r seconds user system kilobytes < "$work/time.txt"
    times+=("$seconds")
    users+=("$user")
    systems+=("$system")
    rss+=("$kilobytes")
  done
  local t u s m
  t=$(printf '%s\n' "${times[@]}" | median)
  u=$(printf '%s\n' "${users[@]}" | median)
  s=$(printf '%s\n' "${systems[@]}" | median)
  m=$(printf '%s\n' "${rss[@]}" | median)
  awk -v name="$name" -v t="$t" -v u="$u" -v s="$s" -v m="$m" -v b="$bytes" 'BEGIN {
    printf "%-32s median %.3f s  %6.1f MB/s  (user %.2f s, system %.2f s)  peak RSS %.0f MB (%.2fx input)\n",
           name, t, b / 1e6 / t, u, s, m / 1024, m * 1024 / b }'
}

measure "reformat (RbAllPeaks=1)" 0 --set RbAllPeaks=1
measure "default options" 0
measure "reformat, two cores, --jobs 2" 0,1 --jobs 2 --set RbAllPeaks=1
measure "default, two cores, --jobs 2" 0,1 --jobs 2

echo "noise profile against one read by the filter's reader (tolerance 0.05):"
build/release/bench/orbenal_profile_bench "$input"
