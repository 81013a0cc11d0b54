#!/usr/bin/env bash
# Cross-builds the engine and the command line for 64-bit ARM (Debian's
# g++-aarch64-linux-gnu) and runs their tests under qemu's user mode; the window is
# not built. Installs what this needs first (install-deps.sh --arm64).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --arm64
export CCACHE_BASEDIR="$PWD"
cmake --workflow --preset arm64
