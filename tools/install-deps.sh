#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need.
# Runs apt-get update once, and only when something is missing.
set -euo pipefail

usage() {
  echo "usage: tools/install-deps.sh           installs the Debian packages the project needs (as root or via sudo)"
  echo "       tools/install-deps.sh --arm64   also the arm64 cross toolchain, qemu-user-static and the arm64 libraries"
  echo "       tools/install-deps.sh --armhf   also the 32-bit ARM (armhf) cross toolchain and libraries"
  echo "       tools/install-deps.sh --web     also Emscripten, Chromium and what the browser build needs"
  echo "       tools/install-deps.sh --check [--arm64|--armhf|--web]"
  echo "                                       status 0 when nothing is missing, 1 otherwise; installs nothing"
}

check_only=false
web=false
arches=()
for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
    --check) check_only=true ;;
    --arm64) arches+=(arm64) ;;
    --armhf) arches+=(armhf) ;;
    --web) web=true ;;
    *) echo "install-deps: unknown option $arg" >&2; usage >&2; exit 2 ;;
  esac
done

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev libjansson-dev libcpp-httplib-dev libpixman-1-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  fonts-dejavu-core xvfb xauth
  openjdk-17-jdk-headless
)

# The GLES backend links libGLESv2 and libEGL (the dispatchers); Mesa's EGL and its
# software rasteriser (llvmpipe, in libgl1-mesa-dri) are what draw here, with no GPU.
# The libraries the engine and the tests link, for another architecture. JACK is
# named because SDL2_mixer's fluidsynth needs one and the resolver will not pick
# a JACK for a foreign architecture on its own.
target_libraries=(
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libjack-jackd2-dev
  libcurl4-openssl-dev libjansson-dev libpixman-1-dev libcpp-httplib-dev libgtest-dev libgmock-dev
  libgles-dev libegl-dev
)
for arch in "${arches[@]}"; do
  packages+=("crossbuild-essential-$arch" qemu-user-static)
  for p in "${target_libraries[@]}"; do packages+=("$p:$arch"); done
done

# The browser build: Debian's Emscripten (with the node modules its emcc needs), the
# tools that unpack Debian's source packages, and Chromium for the page's tests.
if $web; then
  packages+=(emscripten dpkg-dev chromium nodejs)
fi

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
for arch in "${arches[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
  fi
done
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
