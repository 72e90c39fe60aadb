#!/bin/sh
# The source package, built as Debian's builders build it: in a fresh
# Debian 12 chroot that holds only the build-essential set, lintian and the
# packages debian/control declares, then checked by lintian there.
#   tools/deb-clean-room.sh WORKDIR JOBS
# The chroot is made anew each run from the apt sources this machine uses;
# only the downloaded .deb files are kept, in WORKDIR/apt-cache, so that a
# second run downloads nothing but the package lists. The results (the
# .dsc, the .deb, the build log and lintian's report) are left in
# WORKDIR/out.
set -eu
work=$1
jobs=${2:-4}
root=$(git rev-parse --show-toplevel)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
upstream=${version%-*}

# The source package from the files git tracks or would add (no build
# directories): the upstream tarball without debian/, then dpkg-source.
rm -rf "$work/src" "$work/out"
mkdir -p "$work/src/ripples-$upstream" "$work/out" "$work/apt-cache"
cd "$root"
git ls-files -z --cached --others --exclude-standard | \
    tar --null --ignore-failed-read -T - -cf - | tar -xf - -C "$work/src/ripples-$upstream"
cd "$work/src"
tar --exclude="ripples-$upstream/debian" -cJf "ripples_$upstream.orig.tar.xz" "ripples-$upstream"
dpkg-source -b "ripples-$upstream" >/dev/null

# The same apt sources as the host's.
sources=""
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] && sources="$sources $f"
done
[ -n "$sources" ] || { echo "deb-clean-room: no apt sources in /etc/apt" >&2; exit 1; }

# Inside: unpack the source, install its Build-Depends with apt, build as
# an ordinary user (Rules-Requires-Root: no) and run lintian on the result.
build='set -e
useradd --create-home builder
cd /build && dpkg-source -x ripples_'"$version"'.dsc ripples
apt-get build-dep -y -q --no-install-recommends ./ripples
chown -R builder /build
cd ripples && runuser -u builder -- env DEB_BUILD_OPTIONS=parallel='"$jobs"' dpkg-buildpackage -us -uc -sa >/build/out/build.log 2>&1 \
    || { tail -n 60 /build/out/build.log; exit 1; }
cd /build && cp ripples_* out/
runuser -u builder -- lintian --fail-on error,warning --pedantic --info ripples_'"$version"'_*.changes | tee out/lintian.txt'

# shellcheck disable=SC2086 # the sources are a list of files
mmdebstrap --variant=buildd --include=lintian,passwd \
    --aptopt='APT::Install-Recommends "false"' \
    --skip=download/empty --skip=cleanup/apt/lists \
    --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
    --setup-hook='sync-in '"$work"'/apt-cache /var/cache/apt/archives/' \
    --customize-hook='mkdir -p "$1/build/out"' \
    --customize-hook='copy-in '"$work"'/src/ripples_'"$version"'.dsc '"$work"'/src/ripples_'"$upstream"'.orig.tar.xz '"$work"'/src/ripples_'"$version"'.debian.tar.xz /build' \
    --customize-hook='chroot "$1" sh -c '"'$build'"' || { mkdir -p "$1/build/out"; touch "$1/build/out/FAILED"; }' \
    --customize-hook='sync-out /var/cache/apt/archives '"$work"'/apt-cache' \
    --customize-hook='sync-out /build/out '"$work"'/out' \
    bookworm /dev/null $sources
if [ -e "$work/out/FAILED" ]; then
    echo "deb-clean-room: the build or lintian failed in the chroot; see $work/out" >&2
    exit 1
fi
ls "$work"/out/ripples_*.deb
