#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and
# screenshotting need. Quick and silent when everything is already present.
set -euo pipefail

# --peers adds the peer tools that bench/peers.sh times ours against (never needed to
# build or test); --workflow adds Snakemake, SLURM and munge for the workflow in
# workflow/ and its test (skipped without them); --arm64 the cross compiler, qemu and
# the arm64 libraries that scripts/test-arm64.sh builds and runs the engine's tests with.
packages=(
  g++ cmake ninja-build pkg-config ccache clang-format clang clang-tidy
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfast-float-dev libexpat1-dev zlib1g-dev libdeflate-dev libmsnumpress-dev
  xvfb xauth x11-apps imagemagick fonts-dejavu-core
  time dpkg-dev
)
arm64=0
for option in "$@"; do
  case "$option" in
    --peers) packages+=(topp) ;;
    --workflow) packages+=(snakemake slurm-wlm munge) ;;
    --arm64)
      arm64=1
      packages+=(g++-aarch64-linux-gnu qemu-user libdeflate-dev:arm64 zlib1g-dev:arm64
        libgtest-dev:arm64)
      ;;
    *) echo "usage: $0 [--peers] [--workflow] [--arm64]" >&2 && exit 2 ;;
  esac
done

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
# The arm64 libraries come from Debian's archive beside the machine's own (multiarch).
if [ $arm64 = 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi

# A name without an architecture must be installed for this machine's own (or for
# all): the arm64 copy of a library does not link into the native build.
native=$(dpkg --print-architecture)
missing=()
for p in "${packages[@]}"; do
  wanted="($native|all)"
  [[ $p == *:* ]] && wanted=${p##*:}
  if ! dpkg-query -W -f='${Status} ${Architecture}\n' "$p" 2>/dev/null |
    grep -Eq "^install ok installed $wanted\$"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
