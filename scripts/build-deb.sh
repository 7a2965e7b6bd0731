#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree, so the tree
# itself stays as it is: dpkg-buildpackage leaves its work in debian/ and
# its results beside the tree it builds. The copy is made in OUT_DIR and
# removed afterwards; the .deb files, .buildinfo and .changes stay there,
# and the source package (.dsc and .tar.xz), made first from the clean
# copy, which lintian needs to check the source side of debian/.
#
#   build-deb.sh OUT_DIR [JOBS]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$1")
jobs=${2:-1}

version=$(cd "$src" && dpkg-parsechangelog -S Version)
copy="$out/vorntal2-$version"
rm -rf "$out"
mkdir -p "$copy"

# A git checkout gives its tracked files as they are in the working tree
# (one deleted there is left out), so nothing untracked goes into the source
# package: no build folder, no vorntal2.dat of a trial run, no stray file. A
# tree without git is copied whole but for its build folders and the data
# files msgmaker writes.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$copy"
else
  tar -C "$src" --exclude-vcs --exclude='./build*' --exclude='vorntal2.dat*' -cf - . |
    tar -xf - -C "$copy"
fi

(cd "$out" && dpkg-source --build "$(basename "$copy")")
(cd "$copy" && dpkg-buildpackage -us -uc -b -j"$jobs")
rm -rf "$copy"
echo "package in $out:"
ls -1 "$out"
