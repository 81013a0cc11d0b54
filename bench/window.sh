#!/usr/bin/env bash
# How live the window stays: a filter run of a generated MGF of about 1 GB and a job
# that logs a million lines, each with the longest pause of the GUI thread, offscreen.
#
#   bench/window.sh [SCANS]
source "$(dirname "$0")/lib.sh"
prepare orbenal_window_bench orbenal_generate_mgf
scans=${1:-200000}
work=build/bench
mkdir -p "$work"
input="$PWD/$work/generated_$scans.mgf"
[ -f "$input" ] || build/release/bench/orbenal_generate_mgf "$input" "$scans" 1
echo "input: $input ($(($(stat -c %s "$input") / 1000000)) MB)"
cd "$work"
QT_QPA_PLATFORM=offscreen /usr/bin/time -f "peak RSS %M KB" \
  ../release/bench/orbenal_window_bench "$input" 2>&1 | grep -v "does not support"
