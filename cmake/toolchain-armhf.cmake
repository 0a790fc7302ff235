# armhf (32-bit ARM with hardware floating point) with Debian's cross compiler and
# packages, from tools/install-deps.sh --armhf.
#   cmake -S . -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VOYAGE_CROSS_TRIPLE arm-linux-gnueabihf)
set(VOYAGE_CROSS_EMULATOR /usr/bin/qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
