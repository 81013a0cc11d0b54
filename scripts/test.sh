#!/usr/bin/env bash
# Builds the release configuration and runs every test. With --asan, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
preset=release
[ "${1:-}" = "--asan" ] && preset=asan
cmake --workflow --preset "$preset"
