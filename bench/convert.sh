#!/usr/bin/env bash
# Times `orbenal convert` on generated mzXML and mzML files of about 200 MB holding the
# same scans, 32-bit peaks, plain and zlib-compressed, one core, 5 runs each: median
# MB/s of input, MB/s of peak data (two 32-bit values a peak, what both formats
# encode), and peak resident memory against the size of the converted table's peaks
# (two doubles per peak). Then the readers alone, without post-processing and writing.
#
#   bench/convert.sh [SCANS] [RUNS]
source "$(dirname "$0")/lib.sh"
prepare orbenal orbenal_generate_mzxml orbenal_generate_mzml orbenal_converter_readers
scans=${1:-60000}
runs=${2:-5}
work=build/bench
mkdir -p "$work"

for format in mzXML mzML; do
  generator=build/release/bench/orbenal_generate_$(echo "$format" | tr 'A-Z' 'a-z')
  count=peaksCount
  [ "$format" = mzML ] && count=defaultArrayLength
  for kind in plain zlib; do
    input="$work/generated_${scans}_$kind.$format"
    [ -f "$input" ] || "$generator" "$input" "$scans" "$kind"
    bytes=$(stat -c %s "$input")
    times=()
    rss=()
    for _ in $(seq "$runs"); do
      rm -f "$input.MGX"
      settle "$input"
      /usr/bin/time -f "%e %M" -o "$work/time.txt" \
        taskset -c 0 build/release/src/orbenal convert --quiet --log "$work/convert.log" "$input" 2>/dev/null
      read -r seconds kilobytes < "$work/time.txt"
      times+=("$seconds")
      rss+=("$kilobytes")
    done
    peaks=$(grep -o "$count=\"[0-9]*\"" "$input" | tr -dc '0-9\n' | awk '{ n += $1 } END { print n + 0 }')
    t=$(printf '%s\n' "${times[@]}" | median)
    m=$(printf '%s\n' "${rss[@]}" | median)
    awk -v f="$format" -v k="$kind" -v t="$t" -v m="$m" -v b="$bytes" -v p="$peaks" 'BEGIN {
      printf "%-5s %-5s %4.0f MB: median %.3f s  %6.1f MB/s  %6.1f MB/s of peaks  peak RSS %.0f MB (%.2fx the table'"'"'s %.0f MB of peaks)\n",
             f, k, b / 1e6, t, b / 1e6 / t, p * 8 / 1e6 / t, m / 1024, m * 1024 / (p * 16), p * 16 / 1e6 }'
  done
done
echo "the readers alone:"
build/release/bench/orbenal_converter_readers "$work"/generated_"$scans"_{plain,zlib}.{mzXML,mzML}
