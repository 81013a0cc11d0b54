#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and
# screenshotting need. Quick and silent when everything is already present.
set -euo pipefail

# --peers adds the peer tools that bench/peers.sh times ours against (never needed to
# build or test); --workflow adds Snakemake, SLURM and munge for the workflow in
# workflow/ and its test (skipped without them).
packages=(
  g++ cmake ninja-build pkg-config ccache clang-format clang
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfast-float-dev libexpat1-dev zlib1g-dev libdeflate-dev libmsnumpress-dev
  xvfb xauth x11-apps imagemagick fonts-dejavu-core
  time dpkg-dev
)
for option in "$@"; do
  case "$option" in
    --peers) packages+=(topp) ;;
    --workflow) packages+=(snakemake slurm-wlm munge) ;;
    *) echo "usage: $0 [--peers] [--workflow]" >&2 && exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
