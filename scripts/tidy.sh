#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the engine and the command line,
# with the compile commands of the release build; fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
# GCC's own warning options mean nothing to clang.
ls src/{core,mgf,filter,lists,noise,convert,cli}/*.cpp |
  xargs -P "$(nproc)" -n 4 clang-tidy -p build/release --quiet \
    --extra-arg=-Wno-unknown-warning-option
