#!/usr/bin/env bash
# Side by side with a peer toolkit (OpenMS TOPP, Debian's topp package), one core each:
#  - the top-50 job on a generated MGF of about 200 MB and on every real MGF file:
#    `orbenal filter` with "Keep most intense" 50 (also timed: reformat only, default
#    options), MGF output, against FileConverter MGF->mzML, SpectraFilterNLargest
#    -algorithm:n 50, FileConverter mzML->MGF;
#  - `orbenal convert` on a generated mzXML of about 200 MB, plain and zlib, against
#    FileConverter mzXML->MGF.
# Prints MB/s of input and peak RSS (median of RUNS runs), and the ratio of the peer's
# time to ours; "failed" where a tool refused a file. Run by hand; it installs topp.
#
#   bench/peers.sh [RUNS] [all|mgf|mzxml]
source "$(dirname "$0")/lib.sh"
prepare --peers orbenal orbenal_generate_mgf orbenal_generate_mzxml
runs=${1:-3}
what=${2:-all}
root=$PWD
orbenal=$root/build/release/src/orbenal
work=$root/build/bench/peers
mkdir -p "$work"

# timed INPUT COMMAND...: runs COMMAND on core 0 once INPUT is in memory; prints
# "seconds kilobytes", or "failed".
timed() {
  settle "$1"
  shift
  local start=$EPOCHREALTIME
  if ! /usr/bin/time -f "%M" -o "$work/rss.txt" taskset -c 0 "$@" >/dev/null 2>&1; then
    echo failed
    return
  fi
  awk -v a="$start" -v b="$EPOCHREALTIME" -v m="$(tail -n 1 "$work/rss.txt")" \
    'BEGIN { print b - a, m }'
}

# Median seconds and peak RSS (KB) of RUNS runs of a function that prints what timed()
# prints; "failed failed" when a run failed.
medianOf() {
  local out=()
  for _ in $(seq "$runs"); do out+=("$("$@")"); done
  if printf '%s\n' "${out[@]}" | grep -q failed; then
    echo failed failed
    return
  fi
  printf '%s\n' "${out[@]}" | awk '{ print $1 }' | median | tr '\n' ' '
  printf '%s\n' "${out[@]}" | awk '{ print $2 }' | median
}

oursFilter() {  # input, --set options...
  local input=$1
  shift
  rm -f "$(dirname "$input")"/*_"$(basename "$input")".MGF
  timed "$input" "$orbenal" filter --quiet --list /dev/null/none "$@" "$input"
}

# The three TOPP steps: their times add up, the peak RSS is the largest of the three.
toppTop50() {
  local input=$1 base=$work/topp
  local a b c
  a=$(timed "$input" FileConverter -in "$input" -out "$base.mzML" -threads 1)
  b=$(timed "$base.mzML" SpectraFilterNLargest -in "$base.mzML" -out "$base.50.mzML" -algorithm:n 50 -threads 1)
  c=$(timed "$base.50.mzML" FileConverter -in "$base.50.mzML" -out "$base.50.mgf" -threads 1)
  printf '%s\n%s\n%s\n' "$a" "$b" "$c" |
    awk '/failed/ { f = 1 } { t += $1; if ($2 > m) m = $2 } END { print f ? "failed" : t " " m }'
}

generated=$work/generated_42000.mgf
[ -f "$generated" ] || build/release/bench/orbenal_generate_mgf "$generated" 42000 1
inputs=("$generated")
for file in "$root"/../shared/data/real/*.mgf; do
  [ -f "$file" ] || continue
  cp -f "$file" "$work/" && chmod u+w "$work/$(basename "$file")"
  inputs+=("$work/$(basename "$file")")
done

if [ "$what" != mzxml ]; then
echo "| MGF input | MB | ours reformat MB/s | ours top-50 MB/s | ours default MB/s | ours top-50 RSS MB | TOPP top-50 MB/s | TOPP RSS MB | TOPP time / ours |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for input in "${inputs[@]}"; do
  mb=$(awk -v b="$(stat -c %s "$input")" 'BEGIN { print b / 1e6 }')
  read -r tr _ < <(medianOf oursFilter "$input" --set RbAllPeaks=1)
  read -r tc mc < <(medianOf oursFilter "$input" --set RbCropPeaks=1 --set EMaxPeaks=50)
  read -r td _ < <(medianOf oursFilter "$input")
  read -r tt mt < <(medianOf toppTop50 "$input")
  awk -v n="$(basename "$input")" -v mb="$mb" -v tr="$tr" -v tc="$tc" -v td="$td" -v mc="$mc" \
      -v tt="$tt" -v mt="$mt" -f bench/peers_row.awk
done
fi
[ "$what" = mgf ] && exit 0

echo
echo "| mzXML input | MB | ours convert MB/s | ours RSS MB | FileConverter ->MGF MB/s | its RSS MB | its time / ours |"
echo "|---|---:|---:|---:|---:|---:|---:|"
oursConvert() { rm -f "$1.MGX"; timed "$1" "$orbenal" convert --quiet "$1"; }
toppConvert() { timed "$1" FileConverter -in "$1" -out "$work/converted.mgf" -threads 1; }
for kind in plain zlib; do
  input=$work/generated_60000_$kind.mzXML
  [ -f "$input" ] || build/release/bench/orbenal_generate_mzxml "$input" 60000 "$kind"
  mb=$(awk -v b="$(stat -c %s "$input")" 'BEGIN { print b / 1e6 }')
  read -r to mo < <(medianOf oursConvert "$input")
  read -r tt mt < <(medianOf toppConvert "$input")
  awk -v n="$(basename "$input")" -v mb="$mb" -v tc="$to" -v mc="$mo" -v tt="$tt" -v mt="$mt" \
      -f bench/peers_row.awk
done
