#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when some
# are missing. Installing needs root; without it the missing list is printed.
#
# The stage lists, each a superset of the one before:
#   --build-only  just what building the programs needs (make, make run)
#   --check       and their unit and end-to-end tests (make check)
#   (none)        every stage of make test
# Named extras add the packages of one tool:
#   screenshot   the PC console font that scripts/screenshot draws with
#   windows      the mingw-w64 cross compilers of make windows
#   deb          the Debian packaging tools that make deb builds and checks with
set -euo pipefail

stage=test
case "${1:-}" in
  --build-only) stage=build; shift ;;
  --check) stage=check; shift ;;
esac

needed=(cmake make g++)
deb_tools=(build-essential debhelper devscripts lintian)
if [ "$stage" != build ]; then
  needed+=(libgtest-dev libgmock-dev libvterm-dev git)  # git: msgtool as its diff conversion
fi
if [ "$stage" = test ]; then
  # clang and its runtime libraries (libFuzzer among them) build the fuzz targets.
  needed+=(clang libclang-rt-dev)
  needed+=(libc++-dev libc++abi-dev)  # the build with libc++, as on BSD and macOS
  needed+=(groff-base)  # the manual pages are checked for formatting warnings
  needed+=("${deb_tools[@]}")  # the package is built, linted and installed
  # The Windows build and its tests under wine (GoogleTest's source for the
  # target comes with libgtest-dev, flock with util-linux).
  needed+=(g++-mingw-w64-x86-64-posix wine wine64 util-linux)
  # The real-terminal stage: an X server, the terminals it drives, key
  # presses, screenshots, a font with the PC glyphs, and the X clipboard
  # that the paste into wine's console window comes from. sakura: a VTE
  # terminal that sets COLORTERM=truecolor by itself.
  needed+=(xvfb xdotool imagemagick xterm rxvt-unicode stterm sakura tmux screen fonts-dejavu-core xclip)
  # msgtool export --ansi drawn by an ANSI art renderer of its own.
  needed+=(ansilove)
fi

for extra in "$@"; do
  case "$extra" in
    screenshot) needed+=(python3 console-data) ;;
    windows) needed+=(g++-mingw-w64-x86-64-posix) ;;
    deb) needed+=("${deb_tools[@]}") ;;
    *)
      echo "install-deps.sh: unknown extra '$extra' (known: screenshot, windows, deb)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${needed[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another package manager run may hold the locks (dpkg's, and the lists'
# that apt-get update takes): wait for them up to five minutes.
lock_wait=(-o DPkg::Lock::Timeout=300)
update() {
  local err
  err=$(apt-get "${lock_wait[@]}" update -qq 2>&1 >/dev/null) && return 0
  printf '%s\n' "$err" >&2
  # An apt-get whose update does not wait for the lists' lock itself.
  case "$err" in *lock*) return 2 ;; *) return 1 ;; esac
}
status=0
for _ in $(seq 60); do
  update && status=0 && break
  status=$?
  [ $status -eq 2 ] || break
  echo "install-deps.sh: waiting for the package lists' lock" >&2
  sleep 5
done
[ $status -eq 0 ] || exit 1
apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
