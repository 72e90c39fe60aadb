#!/bin/sh
# The cross builds' tests: for arm64, armhf and i386, build the unit tests
# (the sine's against MPFR among them), the table dump and the program with
# Debian's cross toolchains; run the unit tests (ARM under qemu-user, i386
# natively); compare the dump of tables, frames and the sample formula's
# doubles with the native build's byte for byte; and run the program once
# on a private X server. First the native dump is compared with itself
# run with glibc's processor-specific code switched off (no FMA, no AVX2):
# nothing the picture is made of may depend on which the library picks.
#
# Usage: tools/test-cross.sh NATIVE_BUILD_DIR [JOBS]
# Runs tools/cross-setup.sh first, which changes the machine (see there).
set -u
cd "$(dirname "$0")/.."
NATIVE=$1
JOBS=${2:-$(nproc)}
OUT=build-cross

tools/cross-setup.sh "$OUT/sysroot" || exit 1

failed=
fail() {
    echo "FAILED: $1"
    failed="$failed
  $1"
}

emulator() {
    case $1 in
    arm64) echo qemu-aarch64 ;;
    armhf) echo qemu-arm ;;
    i386) echo "" ;;
    esac
}

cmake --build "$NATIVE" -j "$JOBS" --target dump_tables || exit 1
"$NATIVE/tests/dump_tables" "$OUT/native.dump" || exit 1

# glibc picks some of its functions by processor (with FMA where there is
# one); the tables must not depend on which.
if grep -qw fma /proc/cpuinfo; then
    GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$NATIVE/tests/dump_tables" "$OUT/native-nofma.dump" &&
        python3 tests/compare_dumps.py "native, glibc without FMA" "$OUT/native.dump" "$OUT/native-nofma.dump" ||
        fail "native dump with glibc without FMA"
else
    echo "this processor has no FMA: glibc's variants are not compared"
fi

for arch in arm64 armhf i386; do
    dir=$OUT/$arch
    emu=$(emulator $arch)
    echo "=== $arch"
    if ! { cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$arch.cmake -DCMAKE_BUILD_TYPE=Release &&
        cmake --build "$dir" -j "$JOBS" --target unit_tests display_tests sine_tests flash_probe dump_tables ripples; }; then
        fail "$arch build"
        continue
    fi
    (cd "$dir" && ctest -L unit -j "$JOBS" --output-on-failure --no-tests=error) || fail "$arch unit tests"
    $emu "$dir/tests/dump_tables" "$dir/tables.dump" &&
        python3 tests/compare_dumps.py "$arch against native" "$OUT/native.dump" "$dir/tables.dump" ||
        fail "$arch tables and frames"
    (cd tests && RIPPLES_BINARY="../$dir/ripples" RIPPLES_EMULATOR="$emu" PYTHONDONTWRITEBYTECODE=1 \
        python3 -m unittest -v test_cross_smoke) || fail "$arch run of the program"
done

if [ -n "$failed" ]; then
    echo "cross tests failed:$failed"
    exit 1
fi
echo "cross tests passed: arm64, armhf, i386"
