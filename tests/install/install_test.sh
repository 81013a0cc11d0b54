#!/usr/bin/env bash
# Installs the build into a DESTDIR and checks the layout: both programs, both manual
# pages, the desktop entry and its icon, the bash completion (which must complete
# commands, options and --set names), the copyright file.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

expected=(
  usr/bin/orbenal
  usr/bin/orbenal-gui
  usr/share/man/man1/orbenal.1
  usr/share/man/man1/orbenal-gui.1
  usr/share/applications/orbenal-gui.desktop
  usr/share/icons/hicolor/scalable/apps/orbenal.svg
  usr/share/bash-completion/completions/orbenal
  usr/share/doc/orbenal/copyright
)
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || { echo "missing: $file"; exit 1; }
done
[ -x "$root/usr/bin/orbenal" ] && [ -x "$root/usr/bin/orbenal-gui" ]
"$root/usr/bin/orbenal" --version | grep -q '^orbenal [0-9]'

# The manual page names every command and the exit statuses.
for word in filter profile convert repair merge gui 'EXIT STATUS' EMaxPeaks '\\-\\-keep\\-going'; do
  grep -q -- "$word" "$root/usr/share/man/man1/orbenal.1" || { echo "manual lacks $word"; exit 1; }
done

# The desktop entry starts the installed window with our icon.
grep -qx 'Exec=orbenal-gui' "$root/usr/share/applications/orbenal-gui.desktop"
grep -qx 'Icon=orbenal' "$root/usr/share/applications/orbenal-gui.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/orbenal-gui.desktop"
fi
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/orbenal.svg"
grep -q '^License: Apache-2.0' "$root/usr/share/doc/orbenal/copyright"

# The completion, as bash would call it.
complete_words() {
  bash -c 'compopt() { :; }; source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
           _orbenal; printf "%s\n" "${COMPREPLY[@]}"' _ \
    "$root/usr/share/bash-completion/completions/orbenal" "$@"
}
[ "$(complete_words orbenal fil)" = filter ]
[ "$(complete_words orbenal filter --out)" = --out-dir ]
[ "$(complete_words orbenal filter --set EMaxP)" = EMaxPeaks= ]
[ "$(complete_words orbenal convert --set CbAuto)" = CbAutoCorrect= ]
[ -z "$(complete_words orbenal merge --jo)" ]
echo "install layout ok"
