# i386 with Debian's cross toolchain (Debian's i686 baseline, x87 floating
# point). An x86-64 host runs its programs itself, so this is not declared
# a cross build: ctest and the configure checks run them directly.
set(RIPPLES_TRIPLET i386-linux-gnu)
set(RIPPLES_COMPILER_PREFIX i686-linux-gnu)
set(RIPPLES_DEB_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
