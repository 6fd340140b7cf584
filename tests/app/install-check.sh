#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a desktop finds
# there: the program, its menu entry (valid by desktop-file-validate), the
# icons under the application's identifier, the run-time libraries and the
# version history, which the installed program then reads from its data folder;
# and the command line with its completion, finding the same libraries.
# Usage: install-check.sh <build folder> <application id>
set -euo pipefail
build=$1
app_id=$2
if ! command -v desktop-file-validate >/dev/null; then
  reason="desktop-file-validate missing (desktop-file-utils; scripts/setup.sh installs it)"
  if [ -n "${CI:-}" ]; then
    echo "FAIL: $reason" >&2
    exit 1
  fi
  echo "SKIP: $reason"
  exit 77
fi
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
root="$dest/usr"

expected=(bin/QVX bin/quorvix share/bash-completion/completions/quorvix share/man/man1/quorvix.1 share/man/man1/QVX.1
  "share/applications/$app_id.desktop"
  "share/icons/hicolor/scalable/apps/$app_id.svg" share/quorvix/Info.rtf)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -s "$root/$file" ] || { echo "FAIL: $file not installed" >&2; exit 1; }
done
[ -x "$root/bin/QVX" ] || { echo "FAIL: bin/QVX is not executable" >&2; exit 1; }
# The run-time libraries the programs load by name sit in the folder their run
# path names.
libraries=$(find "$root" -path '*/quorvix/*.so')
[ -n "$libraries" ] || { echo "FAIL: no run-time library installed" >&2; exit 1; }
for program in QVX quorvix; do
  runpath=$(readelf -d "$root/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  folder=$(realpath -m "$(tr ':' '\n' <<<"${runpath//\$ORIGIN/$root/bin}" | head -n 1)")
  for library in $libraries; do
    [ "$(dirname "$library")" = "$folder" ] ||
      { echo "FAIL: $library is not on the run path $runpath of $program" >&2; exit 1; }
  done
done
# The installed command line finds the statistics library there, and the
# library its agent (this only reads the machine's tables). Not in a sanitized
# build: AddressSanitizer's dlopen stands in for the program's own, so the
# loader reads the sanitizer's run path instead (scripts/test.sh runs this
# check on the release build).
if readelf -d "$root/bin/quorvix" | grep -q 'libasan'; then
  echo "note: sanitized build, the installed quorvix is not run"
elif ! "$root/bin/quorvix" netstat --json >/dev/null; then
  echo "FAIL: the installed quorvix netstat did not run" >&2
  exit 1
fi

# The manual pages render without a warning, and the completion offers the
# commands and the short options.
for page in quorvix QVX; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings" >&2; echo "FAIL: $page.1 renders with warnings" >&2; exit 1; }
done
MANWIDTH=80 man -l "$root/share/man/man1/quorvix.1" 2>/dev/null | grep -q -- '--max-hops' ||
  { echo "FAIL: quorvix.1 does not list the options" >&2; exit 1; }
completions=$(bash -c 'source "$1"; COMP_WORDS=(quorvix ping -); COMP_CWORD=2; _quorvix; echo "${COMPREPLY[*]}"' _ \
  "$root/share/bash-completion/completions/quorvix")
for option in -c --count -W --json; do
  grep -qw -- "$option" <<<"$completions" || { echo "FAIL: completion lacks $option: $completions" >&2; exit 1; }
done

entry="$root/share/applications/$app_id.desktop"
desktop-file-validate "$entry"
for line in "Icon=$app_id" "Exec=QVX" "Type=Application"; do
  grep -qx "$line" "$entry" || { echo "FAIL: $line missing from the entry" >&2; exit 1; }
done
grep -q '^Categories=.*Network;' "$entry" || { echo "FAIL: not in the Network category" >&2; exit 1; }

# The installed program, offscreen, shows its history from the data folder.
set +e
out=$(QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qvx.app.info=true" XDG_CONFIG_HOME="$dest/config" \
  QVX_OPEN_HISTORY=1 QVX_QUIT_AFTER_MS=1500 timeout 60 "$root/bin/QVX" 2>&1)
rc=$?
set -e
if [ $rc -ne 0 ]; then
  echo "$out" >&2
  echo "FAIL: the installed program ended with $rc" >&2
  exit 1
fi
if ! grep -qF "Version history read from $root/share/quorvix/Info.rtf" <<<"$out"; then
  echo "$out" >&2
  echo "FAIL: the installed program did not read its history" >&2
  exit 1
fi
echo "installed layout, manual pages, completion, desktop entry and version history: ok"
