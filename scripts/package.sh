#!/usr/bin/env bash
# Builds the binary Debian package quorvix_<version>_<architecture>.deb in the
# project root, from a release build: the folder given, else build/ (made as
# scripts/run.sh makes it when it does not exist yet). It installs the build
# under /usr into a staging folder, then does what Debian's packaging helpers
# would: strips the programs and libraries, compresses the manual pages and
# the change log, sets the files' modes, and computes the run-time
# dependencies from the binaries with dpkg-shlibdeps.
# Usage: scripts/package.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/setup.sh

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF >/dev/null
fi
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
case "$(cache_value CMAKE_BUILD_TYPE)" in
  Release | RelWithDebInfo | MinSizeRel) ;;
  *) echo "package.sh: $build is a $(cache_value CMAKE_BUILD_TYPE) build; give a release build" >&2; exit 2 ;;
esac
if [ "$(cache_value QVX_SANITIZE)" = ON ] || [ "$(cache_value QVX_ENGINE_ONLY)" = ON ]; then
  echo "package.sh: $build is a sanitized or engine-only build; give a release build of the whole program" >&2
  exit 2
fi
cmake --build "$build" -j "$(nproc)"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Where Debian's tools expect a package's files: debian/<package> of a source.
root=$stage/source/debian/quorvix
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

# What lintian is told to accept, each with its reason.
install -D -m 0644 data/lintian-overrides "$root/usr/share/lintian/overrides/quorvix"

# Debian Policy 10.1: no symbols beyond what linking needs, no build notes.
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file")" = $'\x7fELF' ] || continue
  case "$file" in
    *.so | *.so.*) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file" ;;
    *) strip --remove-section=.comment --remove-section=.note "$file" ;;
  esac
done < <(find "$root" -type f -print0)

# Policy 12.1 and 12.7: manual pages and change logs compressed with gzip -9n
# (no name, no time stamp, so that the package is reproducible); other
# documents too once they are larger than 4 kB; the copyright never.
find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
find "$root/usr/share/doc" -type f \( -name 'changelog*' -o -size +4k \) ! -name copyright ! -name '*.gz' \
  -exec gzip -9n {} +

# Policy 10.9: directories and programs 0755, everything else (shared
# libraries included) 0644.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
find "$root/usr/bin" -type f -exec chmod 0755 {} +

# The run-time dependencies, from the libraries the binaries link. The tool
# reads the source's control file, which only needs to exist here.
touch "$stage/source/debian/control"
mkdir -p "$root/DEBIAN"
depends=$(cd "$stage/source" &&
  find debian/quorvix -type f \( -path '*/bin/*' -o -name '*.so' \) -print0 | sort -z |
  xargs -0 dpkg-shlibdeps -O | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package.sh: dpkg-shlibdeps found no dependency" >&2; exit 1; }

(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
architecture=$(dpkg --print-architecture)
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
control=$(<"$build/data/debian-control")
control=${control//'{{Architecture}}'/"$architecture"}
control=${control//'{{Installed-Size}}'/"$size"}
control=${control//'{{Depends}}'/"$depends"}
printf '%s\n' "$control" >"$root/DEBIAN/control"
chmod 0644 "$root/DEBIAN/control"

version=$(sed -n 's/^Version: //p' "$root/DEBIAN/control")
package=quorvix_${version}_${architecture}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
