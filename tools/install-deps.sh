#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need.
# Runs apt-get update once, and only when something is missing.
set -euo pipefail

if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  echo "usage: tools/install-deps.sh           installs the Debian packages the project needs (as root or via sudo)"
  echo "       tools/install-deps.sh --check   status 0 when nothing is missing, 1 otherwise; installs nothing"
  exit 0
fi
check_only=false
[ "${1:-}" = "--check" ] && check_only=true

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev libjansson-dev libcpp-httplib-dev libpixman-1-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  openjdk-17-jdk-headless
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if $check_only; then
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
