#!/usr/bin/env bash
# Checks the Debian package as a Debian user meets it: lintian finds no error
# (its warnings are printed), apt installs it with what it depends on, the
# programs run and the manual page is found, the desktop finds the menu entry
# and the metadata; then apt purges it and nothing of it is left on the
# machine. Needs root (it installs into the system); scripts/test.sh runs it
# on the package of the release build.
# Usage: package-check.sh <package file>
set -euo pipefail
package=$(realpath "$1")
if [ "$(id -u)" != 0 ]; then
  if [ -n "${CI:-}" ]; then
    echo "FAIL: the package check installs into the system and needs root" >&2
    exit 1
  fi
  echo "SKIP: the package check installs into the system and needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' quorvix 2>/dev/null | grep -q 'installed'; then
  echo "FAIL: quorvix is installed already; remove it first (apt purge quorvix)" >&2
  exit 1
fi

echo "lintian:"
set +e
report=$(lintian --display-info "$package" 2>&1)
status=$?
set -e
report=$(grep -v 'running with root privileges' <<<"$report" || true)
[ -z "$report" ] || printf '%s\n' "$report"
if grep -q '^E: ' <<<"$report" || [ $status -ne 0 ]; then
  echo "FAIL: lintian reports errors (status $status)" >&2
  exit 1
fi

# What the package holds, and which of its paths the machine has beforehand
# (shared folders such as /usr/bin).
mapfile -t paths < <(dpkg-deb --fsys-tarfile "$package" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^\.\?$')
present=()
for path in "${paths[@]}"; do
  [ -e "$path" ] && present+=("$path")
done

config=$(mktemp -d)
cleanup() {
  if dpkg-query -W quorvix >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvix >/dev/null 2>&1 || true
  fi
  rm -rf "$config"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive apt install -y -q --no-install-recommends "$package" 2>&1 |
  grep -v 'does not have a stable CLI interface' | tail -n 5
dpkg-query -W -f='${Status} ${Version}\n' quorvix | grep -q '^install ok installed' ||
  { echo "FAIL: apt did not install the package" >&2; exit 1; }

version=$(dpkg-query -W -f='${Version}' quorvix)
quorvix --version | grep -qF "$version" || { echo "FAIL: quorvix --version does not say $version" >&2; exit 1; }
[ "$(man -w quorvix)" = /usr/share/man/man1/quorvix.1.gz ] || { echo "FAIL: man -w quorvix" >&2; exit 1; }
[ "$(man -w QVX)" = /usr/share/man/man1/QVX.1.gz ] || { echo "FAIL: man -w QVX" >&2; exit 1; }
quorvix netstat --json >/dev/null || { echo "FAIL: the installed quorvix netstat did not run" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen QVX_QUIT_AFTER_MS=500 XDG_CONFIG_HOME=$config timeout 60 QVX ||
  { echo "FAIL: the installed QVX did not start" >&2; exit 1; }
desktop_entry=$(dpkg -L quorvix | grep '^/usr/share/applications/.*\.desktop$')
app_id=$(basename "$desktop_entry" .desktop)
[ -f "/usr/share/metainfo/$app_id.metainfo.xml" ] || { echo "FAIL: no metadata for $app_id" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvix >/dev/null
! dpkg-query -W quorvix >/dev/null 2>&1 || { echo "FAIL: quorvix is still known to dpkg" >&2; exit 1; }
left=()
for path in "${paths[@]}"; do
  [ -e "$path" ] || continue
  [[ " ${present[*]} " == *" $path "* ]] || left+=("$path")
done
[ ${#left[@]} -eq 0 ] || { printf 'left behind: %s\n' "${left[@]}" >&2; echo "FAIL: the purge left files" >&2; exit 1; }
echo "package: lintian without error, installed by apt, ran, purged without a trace: ok"
