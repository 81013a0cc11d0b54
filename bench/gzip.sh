#!/usr/bin/env bash
# Times `orbenal filter` (default options, one core) on a generated MGF of about 200 MB
# and on the same file gzip-compressed, against the time `gzip -dc` takes to inflate
# it: 5 runs each, medians, and the peak resident memory of each run.
#
#   bench/gzip.sh [SCANS] [RUNS]
source "$(dirname "$0")/lib.sh"
prepare orbenal orbenal_generate_mgf
scans=${1:-42000}
runs=${2:-5}
work=build/bench/gzip
mkdir -p "$work"
input="$work/generated_$scans.mgf"
[ -f "$input" ] || build/release/bench/orbenal_generate_mgf "$input" "$scans" 1
[ -f "$input.gz" ] || gzip -kf "$input"

measure() {  # NAME COMMAND...
  local name=$1; shift
  local times=() rss=()
  for _ in $(seq "$runs"); do
    rm -f "$work"/Dynamic_*
    settle "$input" "$input.gz"
    /usr/bin/time -f "%e %M" -o "$work/time.txt" taskset -c 0 "$@" >/dev/null 2>&1
    read -r seconds kilobytes < "$work/time.txt"
    times+=("$seconds")
    rss+=("$kilobytes")
  done
  local t m
  t=$(printf '%s\n' "${times[@]}" | median)
  m=$(printf '%s\n' "${rss[@]}" | median)
  printf '%-22s median %.3f s  peak RSS %.0f MB\n' "$name" "$t" "$(echo "$m / 1024" | bc -l)"
  echo "$t" > "$work/$name.median"
}

measure mgf build/release/src/orbenal filter --quiet --list /dev/null/none "$input"
measure mgf.gz build/release/src/orbenal filter --quiet --list /dev/null/none "$input.gz"
measure gzip-dc sh -c "gzip -dc '$input.gz' > /dev/null"
plain=$(cat "$work/mgf.median")
packed=$(cat "$work/mgf.gz.median")
inflate=$(cat "$work/gzip-dc.median")
awk -v a="$plain" -v b="$packed" -v c="$inflate" 'BEGIN {
  printf ".mgf.gz takes %.2fx the time of .mgf plus gzip -dc (%.3f s against %.3f s)\n",
         b / (a + c), b, a + c }'
