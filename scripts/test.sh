#!/usr/bin/env bash
# Builds the release configuration and runs every test. With --asan, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer (and the code's own checks); with
# --nosimd, the engine's and the command line's tests built without any SIMD path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
preset=release
case ${1:-} in
  --asan) preset=asan ;;
  --nosimd) preset=nosimd ;;
esac
cmake --workflow --preset "$preset"
