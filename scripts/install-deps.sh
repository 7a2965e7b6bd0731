#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when some
# are missing. Installing needs root; without it the missing list is printed.
set -euo pipefail

# clang and its runtime libraries (libFuzzer among them) build the fuzz targets.
needed=(cmake make g++ libgtest-dev libgmock-dev libvterm-dev clang libclang-rt-dev)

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
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
