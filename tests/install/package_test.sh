#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: its contents, Depends worked
# out from the linked libraries, the licence, and that apt would install it and its
# extracted program runs.
# usage: package_test.sh BUILD_DIR   (exit 77: skipped, no dpkg-shlibdeps)
set -euo pipefail
build=$1
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps missing"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/orbenal_*.deb)
echo "$deb"
dpkg-deb -c "$deb" | awk '{print $6}' | tee "$out/contents"
for file in ./usr/bin/orbenal ./usr/bin/orbenal-gui ./usr/share/man/man1/orbenal.1 \
  ./usr/share/man/man1/orbenal-gui.1 ./usr/share/applications/orbenal-gui.desktop \
  ./usr/share/icons/hicolor/scalable/apps/orbenal.svg \
  ./usr/share/bash-completion/completions/orbenal ./usr/share/doc/orbenal/copyright; do
  grep -qx "$file" "$out/contents" || { echo "package lacks $file"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6charts6 libdeflate0 libstdc++6 qt6-qpa-plugins; do
  [[ $depends == *"$library"* ]] || { echo "Depends lacks $library"; exit 1; }
done
dpkg-deb -f "$deb" Description | grep -q 'SPDX-License-Identifier: Apache-2.0'
dpkg-deb -x "$deb" "$out/root"
"$out/root/usr/bin/orbenal" --version
# Every dependency resolves from the archive (a simulation: nothing is installed).
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  apt-get install --simulate --no-install-recommends "$deb" >"$out/apt.txt" 2>&1 ||
    { cat "$out/apt.txt"; exit 1; }
fi
echo "package ok"
