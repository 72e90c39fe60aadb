# armhf (ARMv7, hard float) with Debian's cross toolchain; programs run
# under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(RIPPLES_TRIPLET arm-linux-gnueabihf)
set(RIPPLES_COMPILER_PREFIX arm-linux-gnueabihf)
set(RIPPLES_DEB_ARCH armhf)
# No -L: the cross package's loader with the multiarch libc crashes at the
# first pthread_create; qemu finds the multiarch loader by itself.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
