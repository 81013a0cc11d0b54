#!/usr/bin/env bash
# Times `orbenal filter` (default options) on 8 generated MGF files of about 50 MB each
# with --jobs 1 and --jobs 2, median of 3 runs each, checks that both write the same
# files, and prints the ratio of the times.
source "$(dirname "$0")/lib.sh"
prepare orbenal orbenal_generate_mgf
runs=${1:-3}
work=build/bench/jobs
mkdir -p "$work"
files=()
for i in 1 2 3 4 5 6 7 8; do
  file="$work/part$i.mgf"
  [ -f "$file" ] || build/release/bench/orbenal_generate_mgf "$file" 10500 "$i"
  files+=("$file")
done

measure() {  # jobs
  for _ in $(seq "$runs"); do
    rm -f "$work"/Dynamic_*
    /usr/bin/time -f "%e" -o "$work/time.txt" \
      build/release/src/orbenal filter --quiet --jobs "$1" --list /dev/null/none "${files[@]}" 2>/dev/null
    cat "$work/time.txt"
  done | median
}

one=$(measure 1)
mkdir -p "$work/one" && cp "$work"/Dynamic_* "$work/one/"
two=$(measure 2)
for f in "$work"/one/Dynamic_*; do cmp -s "$f" "$work/$(basename "$f")" || { echo "outputs differ: $f"; exit 1; }; done
awk -v a="$one" -v b="$two" 'BEGIN { printf "--jobs 1: %.2f s  --jobs 2: %.2f s  ratio %.2f (outputs identical)\n", a, b, b / a }'
