# The body of the cross toolchain files: Debian's cross compiler for
# VOYAGE_CROSS_TRIPLE against that architecture's multiarch packages, with
# VOYAGE_CROSS_EMULATOR (qemu's user mode) running the built test programs, the
# discovery of their tests and the asset generator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VOYAGE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VOYAGE_CROSS_TRIPLE}-g++)

# Libraries and headers only from that architecture's folders; programs from the
# build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${VOYAGE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${VOYAGE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VOYAGE_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The emulator finds that architecture's loader and libraries where the multiarch
# packages put them.
set(CMAKE_CROSSCOMPILING_EMULATOR ${VOYAGE_CROSS_EMULATOR})
