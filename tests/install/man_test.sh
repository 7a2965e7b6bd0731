#!/usr/bin/env bash
# The manual pages format without a single groff warning, carry the usual
# sections, and exectest's page shows the report as exectest writes it.
#
#   man_test.sh MAN_DIR EXECTEST
set -euo pipefail
man_dir=$1
exectest=$2

if ! command -v groff >/dev/null; then
  echo "groff is missing: manual pages not checked"
  exit 77
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for page in msgmaker exectest msgtool; do
  file="$man_dir/$page.1"
  [ -s "$file" ] || fail "$file is missing or empty"
  LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -b -z "$file" 2>"$scratch/warn" || fail "groff failed on $page.1"
  [ ! -s "$scratch/warn" ] || fail "groff warns on $page.1: $(cat "$scratch/warn")"
  if command -v man >/dev/null; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" >"$scratch/text" 2>"$scratch/warn" ||
      fail "man -l failed on $page.1: $(cat "$scratch/warn")"
    [ ! -s "$scratch/warn" ] || fail "man -l warns on $page.1: $(cat "$scratch/warn")"
  fi
  grep -q "^\.TH ${page^^} 1 " "$file" || fail "$page.1 has no .TH line for section 1"
  # A request run onto the end of a text line is printed, not obeyed.
  ! grep -nE '[^[:space:]\\]\.(PP|TP|SH|SS|RS|RE|IP|nf|fi)$' "$file" >&2 ||
    fail "$page.1 has a request at the end of a text line"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES "SEE ALSO"; do
    grep -qx "\.SH \"\?$section\"\?" "$file" || fail "$page.1 has no $section section"
  done
done

# The sample report in exectest.1 (between .nf and .fi), with its tab and
# figure marks filled in, against what exectest writes with the same
# parameters; without a terminal its key wait ends at once.
sed -n '/^\.nf$/,/^\.fi$/p' "$man_dir/exectest.1" | sed '1d;$d' |
  sed -e 's/\\fI<tab>\\fP/\t/' -e 's/\\fIN\\fP/N/' >"$scratch/page"
(cd "$scratch" && setsid -w "$exectest" a b </dev/null) | tr -d '\r' |
  sed -E 's/^(Amount of free memory is )[0-9]+( bytes\.)$/\1N\2/' >"$scratch/real"
diff "$scratch/page" "$scratch/real" >&2 || fail "the report in exectest.1 is not what exectest writes"

echo "manual pages: ok"
