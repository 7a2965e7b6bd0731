#!/usr/bin/env bash
# make deb builds the Debian package from a copy, leaving the tree as it
# was; lintian finds no error or warning in it; it holds the programs,
# their manual pages and the README and nothing else. Installed by dpkg into
# a scratch root, with a scratch database, the programs run from there in a
# pseudo-terminal; removed again, nothing of it is left.
#
#   deb_test.sh SOURCE_DIR INSTALLED_PROGRAMS_TEST VERSION
set -euo pipefail
src=$1
runner=$2
version=$3
# File names carry the version without its epoch.
file_version=${version#*:}
# Run by ctest under make test: the inner make is a make of its own.
unset MAKEFLAGS MFLAGS MAKELEVEL

for tool in dpkg-buildpackage dh lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: the package is not checked (scripts/install-deps.sh deb installs it)"
    exit 77
  fi
done

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out="$scratch/out"
arch=$(dpkg --print-architecture)
deb="$out/vorntal2_${file_version}_${arch}.deb"
changes="$out/vorntal2_${file_version}_${arch}.changes"

# --- build -----------------------------------------------------------------
# What a build in the tree itself would leave: files in debian/, an obj-*
# folder, results beside the tree.
tree_state() {
  (cd "$src" && find debian -mindepth 1 && find . -maxdepth 1 -name 'obj-*') | LC_ALL=C sort
  # Other tests make and remove their folders beside it (the tree may sit
  # in /tmp): one gone between the listing and its look is no error.
  find "$(dirname "$src")" -maxdepth 1 -ignore_readdir_race -name 'vorntal2*_*' | LC_ALL=C sort
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$src" status --porcelain
  fi
}
tree_state >"$scratch/tree.before"
make --no-print-directory -C "$src" deb DEB_DIR="$out" JOBS=4 >"$scratch/build.log" 2>&1 || {
  tail -n 60 "$scratch/build.log" >&2
  fail "make deb failed"
}
tree_state >"$scratch/tree.after"
diff "$scratch/tree.before" "$scratch/tree.after" >&2 || fail "make deb changed the source tree or its folder"

# The results, and no copy of the tree left behind.
diff <(printf '%s\n' "vorntal2-dbgsym_${file_version}_${arch}.deb" "vorntal2_${file_version}.dsc" "vorntal2_${file_version}.tar.xz" \
         "vorntal2_${file_version}_${arch}.buildinfo" "vorntal2_${file_version}_${arch}.changes" "vorntal2_${file_version}_${arch}.deb") \
     <(ls -1 "$out" | LC_ALL=C sort) >&2 || fail "make deb left other files than expected in $out"
[ "$(dpkg-deb -f "$deb" Package)" = vorntal2 ] || fail "the package is not called vorntal2"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "the package's version $(dpkg-deb -f "$deb" Version) is not the build's $version"

# The source package holds tracked files only (dpkg-source itself leaves
# out a few, .gitignore among them): no build folder, no data file of a
# trial run.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  untracked=$(LC_ALL=C comm -13 <(git -C "$src" ls-files --cached | LC_ALL=C sort) \
    <(tar -tJf "$out/vorntal2_${file_version}.tar.xz" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort))
  [ -z "$untracked" ] || fail "the source package holds files git does not track: $untracked"
fi

# --- lintian ---------------------------------------------------------------
# The .changes brings the .buildinfo and both packages along; the .dsc the
# source side (debian/control, rules, copyright, source/format).
if ! lintian -I --fail-on error,warning "$changes" "$out/vorntal2_${file_version}.dsc" >"$scratch/lintian.log" 2>&1; then
  cat "$scratch/lintian.log" >&2
  fail "lintian reports errors or warnings"
fi
grep -E '^[EW]: ' "$scratch/lintian.log" >&2 && fail "lintian reports errors or warnings"
echo "lintian:"
grep -v 'running with root privileges' "$scratch/lintian.log" || echo "(nothing to report)"

# --- contents --------------------------------------------------------------
expected_files() {
  printf '%s\n' /usr/bin/exectest /usr/bin/msgmaker /usr/bin/msgtool \
    /usr/share/doc/vorntal2/README.md.gz /usr/share/doc/vorntal2/changelog.gz \
    /usr/share/doc/vorntal2/copyright \
    /usr/share/man/man1/exectest.1.gz /usr/share/man/man1/msgmaker.1.gz /usr/share/man/man1/msgtool.1.gz
}
diff <(expected_files) <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\.||' | LC_ALL=C sort) >&2 ||
  fail "the package holds other files than expected"
# dpkg runs maintainer scripts outside the scratch root (it can chroot only
# with root and a root that has a shell): the package must have none.
diff <(printf '%s\n' ./control ./md5sums) <(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '^\./$' | LC_ALL=C sort) >&2 ||
  fail "the package has control files beyond control and md5sums"
# The programs from the scratch root run on this system's libraries.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ *([^ (]+).*/\1/' | while read -r dep; do
  [ -n "$dep" ] || continue
  dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q 'install ok installed' ||
    fail "the package depends on $dep, which is not installed here"
done

# --- install ---------------------------------------------------------------
root="$scratch/root"
admin="$scratch/admin"
mkdir -p "$root" "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
as_user=()
[ "$(id -u)" -eq 0 ] || as_user=(--force-not-root)
scratch_dpkg() {
  PATH="$PATH:/usr/sbin:/sbin" dpkg --instdir="$root" --admindir="$admin" --log="$scratch/dpkg.log" \
    "${as_user[@]}" "$@"
}
installed_files() { (cd "$root" && find . \( -type f -o -type l \) | sed 's|^\.||' | LC_ALL=C sort); }

# The scratch database knows none of this system's packages, libc6 among
# them: the dependencies were checked against the system above.
scratch_dpkg --force-depends --install "$deb" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  fail "dpkg --install failed"
}
[ "$(dpkg-query --admindir="$admin" -W -f='${Status} ${Version}' vorntal2)" = "install ok installed $version" ] ||
  fail "vorntal2 is not installed: $(dpkg-query --admindir="$admin" -W vorntal2 2>&1)"
diff <(expected_files) <(scratch_dpkg -L vorntal2 | while read -r f; do [ -d "$root$f" ] || echo "$f"; done | LC_ALL=C sort) >&2 ||
  fail "dpkg -L lists other files than expected"
diff <(expected_files) <(installed_files) >&2 || fail "dpkg put other files into the root than expected"
for p in msgmaker exectest msgtool; do
  [ -x "$root/usr/bin/$p" ] || fail "$p is not executable"
  cmp -s "$src/man/$p.1" <(gzip -dc "$root/usr/share/man/man1/$p.1.gz") || fail "$p.1.gz is not man/$p.1"
done
cmp -s "$src/README.md" <(gzip -dc "$root/usr/share/doc/vorntal2/README.md.gz") || fail "README.md.gz is not README.md"
cmp -s "$src/debian/copyright" "$root/usr/share/doc/vorntal2/copyright" || fail "the copyright file is not debian/copyright"

# --- run -------------------------------------------------------------------
"$runner" "$root/usr/bin/msgmaker" "$root/usr/bin/exectest" >"$scratch/run.log" 2>&1 || {
  cat "$scratch/run.log" >&2
  fail "the installed programs did not run as expected"
}
bash "$src/tests/install/msgtool_check.sh" "$root/usr/bin/msgtool" "$version"

# --- remove ----------------------------------------------------------------
scratch_dpkg --remove vorntal2 >"$scratch/remove.log" 2>&1 || {
  cat "$scratch/remove.log" >&2
  fail "dpkg --remove failed"
}
left=$(cd "$root" && find . -mindepth 1)
[ -z "$left" ] || fail "dpkg --remove left this in the root: $left"
scratch_dpkg --purge vorntal2 >"$scratch/purge.log" 2>&1 || {
  cat "$scratch/purge.log" >&2
  fail "dpkg --purge failed"
}
if dpkg-query --admindir="$admin" -W vorntal2 >/dev/null 2>&1; then
  fail "the database still knows vorntal2 after the purge"
fi
left=$(find "$admin/info" -name 'vorntal2*')
[ -z "$left" ] || fail "the purge left this in the database: $left"

echo "Debian package: ok"
