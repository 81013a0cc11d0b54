#!/usr/bin/env bash
# Starts the window under Xvfb, runs the real data files through every tab and saves a
# picture of each in docs/screenshots (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
out="$(realpath -m "${1:-docs/screenshots}")"
cmake --preset release >/dev/null
cmake --build --preset release --target window_tests
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" ORBENAL_SCREENSHOTS="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/release/tests/window_tests tourForScreenshots >/dev/null
ls "$out"/*.png
