#!/usr/bin/env bash
# The built tree installed into a scratch DESTDIR and PREFIX, as make
# install does after its build (cmake --install, which builds nothing, so
# the programs other tests run from stay as they are): exactly the three
# programs and their manual pages land there, and the programs run from
# there; then make uninstall removes those files and nothing else.
#
#   install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
# Run by ctest under make test: the inner make is a make of its own.
unset MAKEFLAGS MFLAGS MAKELEVEL

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
manifest="$build/install_manifest.txt"
# The manifest belongs to whoever last installed from this build folder:
# it is put back as it was afterwards.
saved=""
if [ -f "$manifest" ]; then
  saved="$scratch/manifest.saved"
  cp -p "$manifest" "$saved"
fi
cleanup() {
  if [ -n "$saved" ]; then cp -p "$saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

stage="$scratch/stage area"  # a blank in the path: every use must quote it
prefix=/opt/vorntal2
root="$stage$prefix"
expected_files() {
  printf '%s\n' "$root/bin/exectest" "$root/bin/msgmaker" "$root/bin/msgtool" \
    "$root/share/man/man1/exectest.1" "$root/share/man/man1/msgmaker.1" "$root/share/man/man1/msgtool.1"
}
installed_files() { find "$stage" \( -type f -o -type l \) | LC_ALL=C sort; }

mk() { make --no-print-directory -C "$src" BUILD_DIR="$build" DESTDIR="$stage" "$@"; }

# --- install ---------------------------------------------------------------
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
}
diff <(expected_files) <(installed_files) >&2 || fail "the install put other files than expected"
for p in msgmaker exectest msgtool; do
  [ -x "$root/bin/$p" ] || fail "$p is not executable"
  cmp -s "$src/man/$p.1" "$root/share/man/man1/$p.1" || fail "$p.1 differs from man/$p.1"
done
# The manifest names the files without DESTDIR, as make uninstall expects.
diff <(printf '%s\n' "$prefix/bin/exectest" "$prefix/bin/msgmaker" "$prefix/bin/msgtool" \
         "$prefix/share/man/man1/exectest.1" "$prefix/share/man/man1/msgmaker.1" "$prefix/share/man/man1/msgtool.1") \
     <(LC_ALL=C sort "$manifest") >&2 || fail "the install manifest is not as expected"

# The installed exectest runs on its own; without a controlling terminal
# its key wait ends at once.
report=$(cd "$scratch" && setsid -w "$root/bin/exectest" one two </dev/null | tr -d '\r')
grep -qx 'Number of command line parameters = 2' <<<"$report" || fail "installed exectest: $report"
grep -qx 'End of line.' <<<"$report" || fail "installed exectest did not finish: $report"
# msgmaker without a terminal says so and ends with status 1.
set +e
(cd "$scratch" && setsid -w "$root/bin/msgmaker" </dev/null >/dev/null 2>"$scratch/mm.err")
status=$?
set -e
[ "$status" -eq 1 ] || fail "installed msgmaker without a terminal ended with $status"
grep -q 'needs a terminal' "$scratch/mm.err" || fail "installed msgmaker: $(cat "$scratch/mm.err")"
# The installed msgtool: its version, and a message through import, export
# and import again, byte for byte.
bash "$src/tests/install/msgtool_check.sh" "$root/bin/msgtool" "$(sed -n '1s/^vorntal2 (\([^)]*\)).*/\1/p' "$src/debian/changelog")"

# --- uninstall -------------------------------------------------------------
# A file of someone else's beside the installed ones must survive.
touch "$root/bin/other-program"
mk uninstall >"$scratch/uninstall.log" 2>&1 || {
  cat "$scratch/uninstall.log" >&2
  fail "make uninstall failed"
}
diff <(echo "$root/bin/other-program") <(installed_files) >&2 ||
  fail "make uninstall left installed files or removed another one"

# A second uninstall finds nothing to remove and still succeeds.
mk uninstall >"$scratch/again.log" 2>&1 || {
  cat "$scratch/again.log" >&2
  fail "a second make uninstall failed"
}
[ "$(grep -c 'Not there' "$scratch/again.log")" -eq 6 ] || fail "second uninstall: $(cat "$scratch/again.log")"

# A build folder that never installed anything has nothing to uninstall.
mkdir "$scratch/fresh"
if make --no-print-directory -C "$src" BUILD_DIR="$scratch/fresh" DESTDIR="$stage" uninstall \
  >"$scratch/fresh.log" 2>&1; then
  fail "make uninstall without a manifest succeeded"
fi
grep -q 'install_manifest.txt is missing' "$scratch/fresh.log" || fail "no manifest: $(cat "$scratch/fresh.log")"
[ -e "$root/bin/other-program" ] || fail "make uninstall without a manifest removed a file"

echo "install and uninstall: ok"
