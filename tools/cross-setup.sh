#!/bin/sh
# Set this machine up for the cross builds: Debian's cross toolchains for
# arm64, armhf and i386, qemu-user to run the ARM programs, and per
# architecture the libraries the program and its unit tests link.
#
# What it changes on the machine: dpkg gets the foreign architectures
# arm64, armhf and i386 (dpkg --add-architecture, then apt-get update), and
# apt installs crossbuild-essential-{arm64,armhf,i386}, qemu-user (without
# the binfmt registration it recommends) and, for each of the three
# architectures, liballegro4.4, libx11-dev, libxext-dev, libxrandr-dev,
# libxinerama-dev, libxrender-dev, libgtest-dev, libbenchmark-dev and libmpfr-dev (for the
# sine's tests) beside the native ones.
#
# liballegro4-dev cannot be installed for a second architecture (it has no
# Multi-Arch field, so apt would remove the native one): it is fetched with
# apt-get download and unpacked into a private sysroot under SYSROOTS
# (default build-cross/sysroot), with an allegro.pc that points there.
#
# Running it again does nothing that is already done.
set -eu

SYSROOTS=${1:-build-cross/sysroot}
ARCHES="arm64 armhf i386"
SUDO=
[ "$(id -u)" = 0 ] || SUDO=sudo
APT="$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600"

triplet() {
    case $1 in
    arm64) echo aarch64-linux-gnu ;;
    armhf) echo arm-linux-gnueabihf ;;
    i386) echo i386-linux-gnu ;;
    esac
}

added=
for a in $ARCHES; do
    if ! dpkg --print-foreign-architectures | grep -qx "$a"; then
        $SUDO dpkg --add-architecture "$a"
        added=yes
    fi
done

packages="qemu-user"
for a in $ARCHES; do
    packages="$packages crossbuild-essential-$a liballegro4.4:$a libx11-dev:$a libxext-dev:$a libxrandr-dev:$a libxinerama-dev:$a libxrender-dev:$a libgtest-dev:$a libbenchmark-dev:$a libmpfr-dev:$a"
done
missing=
for p in $packages; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ -n "$added" ] || ! apt-cache show crossbuild-essential-arm64 liballegro4.4:arm64 >/dev/null 2>&1; then
        $APT update
    fi
    echo "installing:$missing"
    $APT install -y --no-install-recommends $missing
fi

# Allegro's headers and link library for each architecture, in a sysroot of
# their own; the runtime library itself is the installed liballegro4.4:ARCH.
version=$(dpkg-query -W -f='${Version}' liballegro4.4:arm64)
for a in $ARCHES; do
    t=$(triplet "$a")
    root=$SYSROOTS/$a
    pc=$root/usr/lib/$t/pkgconfig/allegro.pc
    if [ -f "$root/.version" ] && [ "$(cat "$root/.version")" = "$version" ] && [ -f "$pc" ]; then
        continue
    fi
    rm -rf "$root"
    mkdir -p "$root"
    deb=$(mktemp -d)
    [ "$(id -u)" != 0 ] || chown _apt "$deb" 2>/dev/null || true # apt downloads as its own user
    (cd "$deb" && apt-get -q download "liballegro4-dev:$a=$version")
    dpkg-deb -x "$deb"/liballegro4-dev_*.deb "$root"
    rm -rf "$deb"
    abs=$(cd "$root" && pwd)
    # The link library names the installed runtime library.
    ln -sf "/usr/lib/$t/liballeg.so.4.4" "$abs/usr/lib/$t/liballeg.so"
    mkdir -p "$(dirname "$pc")"
    cat >"$pc" <<PC
prefix=$abs/usr
libdir=\${prefix}/lib/$t
includedir=\${prefix}/include

Name: allegro
Description: Allegro game programming library ($a, private sysroot)
Version: 4.4.3
Libs: -L\${libdir} -lalleg
Cflags: -I\${includedir}
PC
    echo "$version" >"$root/.version"
done
