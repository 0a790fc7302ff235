# arm64 (the phones' 64-bit ARM) with Debian's cross compiler and packages, from
# tools/install-deps.sh --arm64; tests run under qemu.
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VOYAGE_CROSS_TRIPLE aarch64-linux-gnu)
set(VOYAGE_CROSS_EMULATOR /usr/bin/qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
