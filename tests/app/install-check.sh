#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a desktop finds
# there: the program, its menu entry (valid by desktop-file-validate) and the
# window's class it names, the icons and the AppStream metadata under the
# application's identifier, the documents, the run-time libraries (found
# relative to the programs, under two prefixes) and the version history, which
# the installed program then reads from its data folder; and the command line
# with its manual page and completion, finding the same libraries.
# Usage: install-check.sh <build folder> <application id>
set -euo pipefail
build=$1
app_id=$2
missing=""
for tool in desktop-file-validate appstreamcli dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || missing+=" $tool"
done
if [ -n "$missing" ]; then
  reason="missing:$missing (desktop-file-utils, appstream, dpkg-dev; scripts/setup.sh installs them)"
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
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg" share/quorvix/Info.rtf
  share/doc/quorvix/README.md share/doc/quorvix/copyright share/doc/quorvix/changelog)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -s "$root/$file" ] || { echo "FAIL: $file not installed" >&2; exit 1; }
done
[ -x "$root/bin/QVX" ] || { echo "FAIL: bin/QVX is not executable" >&2; exit 1; }

# The programs name the run-time libraries' folder relative to themselves only
# (no folder of the build machine, no prefix), so an install under any prefix
# finds them: the installed command line runs the statistics library, which
# loads its agent (this only reads the machine's tables). Not in a sanitized
# build: AddressSanitizer's dlopen stands in for the program's own, so the
# loader reads the sanitizer's run path instead (scripts/test.sh runs this
# check on the release build).
check_run_path() {
  local prefix_root=$1 libraries program runpath folder
  libraries=$(find "$prefix_root" -path '*/quorvix/*.so')
  [ -n "$libraries" ] || { echo "FAIL: no run-time library installed under $prefix_root" >&2; exit 1; }
  for program in QVX quorvix; do
    runpath=$(readelf -d "$prefix_root/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [[ "$runpath" =~ ^\$ORIGIN/[^:]*$ ]] ||
      { echo "FAIL: the run path of $program is '$runpath', not one folder below \$ORIGIN" >&2; exit 1; }
    folder=$(realpath -m "${runpath//\$ORIGIN/$prefix_root/bin}")
    for library in $libraries; do
      [ "$(dirname "$library")" = "$folder" ] ||
        { echo "FAIL: $library is not on the run path $runpath of $program" >&2; exit 1; }
    done
  done
  if readelf -d "$prefix_root/bin/quorvix" | grep -q 'libasan'; then
    echo "note: sanitized build, the installed quorvix is not run"
  elif ! "$prefix_root/bin/quorvix" netstat --json >/dev/null; then
    echo "FAIL: quorvix netstat installed under $prefix_root did not run" >&2
    exit 1
  fi
}
check_run_path "$root"
DESTDIR="$dest/other" cmake --install "$build" --prefix /opt/quorvix >/dev/null
check_run_path "$dest/other/opt/quorvix"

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
for option in -c --count -W --json -4 --ipv6; do
  grep -qw -- "$option" <<<"$completions" || { echo "FAIL: completion lacks $option: $completions" >&2; exit 1; }
done

entry="$root/share/applications/$app_id.desktop"
desktop-file-validate "$entry"
for line in "Icon=$app_id" "Exec=QVX" "Type=Application"; do
  grep -qx "$line" "$entry" || { echo "FAIL: $line missing from the entry" >&2; exit 1; }
done
grep -q '^Categories=.*Network;' "$entry" || { echo "FAIL: not in the Network category" >&2; exit 1; }

# Software centres read the AppStream metadata; the change log is one that
# Debian's tools read, its newest entry the metadata's newest release.
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml"
changelog_version=$(dpkg-parsechangelog -l "$root/share/doc/quorvix/changelog" -S Version)
metainfo_version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root/share/metainfo/$app_id.metainfo.xml" |
  head -n 1)
[ -n "$changelog_version" ] && [ "$changelog_version" = "$metainfo_version" ] ||
  { echo "FAIL: change log at '$changelog_version', metadata at '$metainfo_version'" >&2; exit 1; }
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/share/doc/quorvix/copyright" || { echo "FAIL: the copyright is not machine-readable" >&2; exit 1; }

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
# On an X11 desktop the window's class is the one the menu entry names
# (StartupWMClass), so that a dock or task bar matches the window to its
# launcher; under Wayland the application's identifier does that.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || { echo "FAIL: no StartupWMClass in the entry" >&2; exit 1; }
if command -v xvfb-run >/dev/null && command -v xprop >/dev/null; then
  # shellcheck disable=SC2016
  seen=$(XDG_CONFIG_HOME="$dest/config" QVX_QUIT_AFTER_MS=30000 timeout 90 \
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
      "$1" >/dev/null 2>&1 & program=$!
      for _ in $(seq 1 150); do
        window=$(xwininfo -root -tree 2>/dev/null | awk "/\"Quorvix\"/ { print \$1; exit }")
        if [ -n "$window" ]; then
          xprop -id "$window" WM_CLASS
          break
        fi
        sleep 0.2
      done
      kill "$program"
      wait "$program" 2>/dev/null || true' _ "$root/bin/QVX")
  grep -qF "\"$wm_class\"" <<<"${seen#*,}" ||
    { echo "FAIL: the window's class is '$seen', the entry names $wm_class" >&2; exit 1; }
elif [ -n "${CI:-}" ]; then
  echo "FAIL: xvfb-run or xprop missing (xvfb, x11-utils; scripts/setup.sh installs them)" >&2
  exit 1
else
  echo "note: xvfb-run or xprop missing, the window's class is not checked"
fi
echo "installed layout, run path under two prefixes, manual pages, completion, desktop entry, window class" \
  "and version history: ok"
