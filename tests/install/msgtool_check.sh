#!/usr/bin/env bash
# An installed msgtool runs: its version is the build's, and a message goes
# through import, export and import again unchanged, byte for byte.
#
#   msgtool_check.sh MSGTOOL VERSION
set -euo pipefail
msgtool=$1
version=$2

fail() {
  echo "FAIL: installed msgtool: $*" >&2
  exit 1
}

[ "$("$msgtool" --version)" = "msgtool (vorntal2) $version" ] || fail "--version says $("$msgtool" --version)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 Hello\n\n\xe2\x90\x80 \xe2\x98\xba \xe2\x90\xa3\n' >text
"$msgtool" import text -s "Greetings" -p exectest -l 4 -o one.dat || fail "import failed"
"$msgtool" check one.dat || fail "check of its own file failed"
"$msgtool" export one.dat >again.txt || fail "export failed"
"$msgtool" import again.txt -s "Greetings" -p exectest -l 4 -o two.dat || fail "import of the export failed"
cmp -s one.dat two.dat || fail "export then import changed the file"
[ "$(wc -c <one.dat)" -eq $((80 + 120)) ] || fail "the file has $(wc -c <one.dat) bytes, not 200"
"$msgtool" show --plain one.dat | grep -qx ' 3|␀ ☺ ␣                                   |' && fail "show draws the stand-ins"
"$msgtool" show --plain one.dat | grep -q '^Program:   EXECTEST  *Text: 120 characters, 3 rows$' || fail "show: $("$msgtool" show --plain one.dat)"
echo "installed msgtool: ok"
