# arm64 with Debian's cross toolchain; programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RIPPLES_TRIPLET aarch64-linux-gnu)
set(RIPPLES_COMPILER_PREFIX aarch64-linux-gnu)
set(RIPPLES_DEB_ARCH arm64)
# No -L: the cross package's loader with the multiarch libc hangs at the
# first pthread_create; qemu finds the multiarch loader by itself.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
