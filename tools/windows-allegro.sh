#!/bin/sh
# Allegro 4.4 for Windows x86-64: Debian's source package, built with
# mingw-w64 as a static liballeg.a, installed into PREFIX (default
# build-windows/allegro/install). The source is fetched once, with a
# deb-src line in an apt configuration of its own (the machine's sources
# stay as they are), and kept in build-windows/allegro/src.
#
# Patches in tools/allegro-windows/*.patch are applied, in order, before the
# build; each says at its top why it is right on Windows too.
#
# Running it again does nothing that is already done.
set -eu

TOP=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-build-windows/allegro}
JOBS=${2:-4}
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
PREFIX=$WORK/install
PATCHES=$TOP/tools/allegro-windows

# The patches' contents are part of what is built: a changed patch builds anew.
stamp=$(cat "$0" "$PATCHES"/*.patch "$TOP/cmake/toolchain-mingw64.cmake" | sha256sum | cut -c1-16)
if [ -f "$PREFIX/lib/liballeg.a" ] && [ "$(cat "$PREFIX/.stamp" 2>/dev/null)" = "$stamp" ]; then
    exit 0
fi

# 1. The source package, through a private apt configuration.
if ! ls "$WORK"/src/allegro4.4_*.orig.tar.gz >/dev/null 2>&1; then
    apt=$WORK/apt
    mkdir -p "$apt/lists/partial" "$WORK/src"
    echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
    opts="-o Dir::Etc::SourceList=$apt/sources.list -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists=$apt/lists -o Debug::NoLocking=1"
    # shellcheck disable=SC2086
    apt-get -q $opts update
    [ "$(id -u)" != 0 ] || chown _apt "$WORK/src" 2>/dev/null || true # apt downloads as its own user
    # The mirror may no longer hold the Debian part (debian.tar.xz); only
    # the upstream tarball is built, so its arrival is what counts.
    # shellcheck disable=SC2086
    (cd "$WORK/src" && apt-get -q $opts source --download-only allegro4.4) || true
    if ! ls "$WORK"/src/allegro4.4_*.orig.tar.gz >/dev/null 2>&1; then
        echo "windows-allegro: Allegro's source package could not be fetched" >&2
        exit 1
    fi
fi

# 2. Unpacked afresh, patched, built and installed.
rm -rf "$WORK/tree" "$WORK/cmake" "$PREFIX"
mkdir -p "$WORK/tree"
tar -xzf "$WORK"/src/allegro4.4_*.orig.tar.gz -C "$WORK/tree" --strip-components=1
for p in "$PATCHES"/*.patch; do
    patch -d "$WORK/tree" -p1 --forward --quiet <"$p"
done
cmake -S "$WORK/tree" -B "$WORK/cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOP/cmake/toolchain-mingw64.cmake" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSHARED=off -DWANT_EXAMPLES=off -DWANT_TOOLS=off -DWANT_TESTS=off -DWANT_ALLEGROGL=off \
    -DWANT_LOADPNG=off -DWANT_LOGG=off -DWANT_JPGALLEG=off -DWANT_DOCS=off \
    -DCMAKE_C_FLAGS="-ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse" >"$WORK/configure.log" 2>&1 ||
    { tail -20 "$WORK/configure.log"; exit 1; }
cmake --build "$WORK/cmake" -j "$JOBS" >"$WORK/build.log" 2>&1 || { tail -40 "$WORK/build.log"; exit 1; }
cmake --install "$WORK/cmake" >"$WORK/install.log"
mkdir -p "$PREFIX/share"
cp "$WORK/tree/docs/txt/license.txt" "$PREFIX/share/allegro-license.txt"
echo "$stamp" >"$PREFIX/.stamp"
