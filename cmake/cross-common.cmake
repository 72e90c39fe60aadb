# Shared by the toolchain files: Debian's cross compiler RIPPLES_COMPILER_PREFIX-g++,
# the libraries of RIPPLES_TRIPLET installed beside the native ones
# (multiarch), and Allegro's headers from the private sysroot that
# tools/cross-setup.sh unpacks.
set(CMAKE_CXX_COMPILER ${RIPPLES_COMPILER_PREFIX}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${RIPPLES_TRIPLET})
get_filename_component(_sysroot "${CMAKE_CURRENT_LIST_DIR}/../build-cross/sysroot/${RIPPLES_DEB_ARCH}" ABSOLUTE)
# pkg-config sees only this architecture's .pc files, Allegro's first.
set(ENV{PKG_CONFIG_LIBDIR}
    "${_sysroot}/usr/lib/${RIPPLES_TRIPLET}/pkgconfig:/usr/lib/${RIPPLES_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
