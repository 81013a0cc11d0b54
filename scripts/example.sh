#!/usr/bin/env bash
# Builds the release configuration and filters the bundled example with the default
# options; the result is examples/Dynamic_example.mgf.MGF.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset release >/dev/null
cmake --build --preset release --target orbenal
cd examples
../build/release/src/orbenal filter example.mgf
echo "Written: examples/Dynamic_example.mgf.MGF"
