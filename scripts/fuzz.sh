#!/usr/bin/env bash
# Runs one fuzz target for a while: bash scripts/fuzz.sh TARGET SECONDS
# TARGET: mgf, peak_list, noise, mzxml, mzml or numbers. The corpus starts from fuzz/corpus and,
# when present, the real data files beside the project; it grows in build/fuzz-corpus.
# Findings go to build/fuzz-findings.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target}
seconds=${2:-600}
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target" >/dev/null
corpus=build/fuzz-corpus/$target
findings=build/fuzz-findings/$target
mkdir -p "$corpus" "$findings"
cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
real=../shared/data/real
if [ -d "$real" ]; then
  case $target in
    mgf|noise) cp -n "$real"/*.mgf "$corpus"/ 2>/dev/null || true ;;
    mzxml) cp -n "$real"/*.mzXML "$corpus"/ 2>/dev/null || true ;;
    mzml) cp -n "$real"/mzml/*.mzML "$corpus"/ 2>/dev/null || true ;;
  esac
fi
# An input of at most 64 kB never needs a block of 512 MB: a larger one was sized from a
# number the input merely declares.
"build/fuzz/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
  -malloc_limit_mb=512 -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1
