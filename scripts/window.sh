#!/usr/bin/env bash
# Builds the window and starts it in examples/, whose InExclusionList.txt it reads at
# start-up. Under Xvfb: xvfb-run -a bash scripts/window.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset release >/dev/null
cmake --build --preset release --target orbenal-gui orbenal
cd examples
exec ../build/release/src/orbenal-gui
