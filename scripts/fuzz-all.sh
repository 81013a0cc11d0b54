#!/usr/bin/env bash
# Runs every fuzz target for a short while on its seeds (CI): bash scripts/fuzz-all.sh
# [SECONDS], 30 s each unless told. Stops at the first finding and shows its report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for source in fuzz/fuzz_*.cpp; do
  target=${source#fuzz/fuzz_}
  target=${target%.cpp}
  if ! bash scripts/fuzz.sh "$target" "$seconds" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz $target: a finding, see above and build/fuzz-findings/$target" >&2
    exit 1
  fi
  echo "fuzz $target: $(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)," \
    "$(grep -o 'number_of_executed_units: [0-9]*' "$log" || true)" >&2
done
