#!/bin/sh
# The Windows program's tests under Wine: the core's unit tests and the
# table dump built for Windows and run under wine64 (the dump compared with
# the native build's byte for byte); then ripples.exe as the zip ships it,
# unpacked beside a fresh, empty Wine prefix, through tests/test_windows.py
# (the dialogue, the picture against the model, the keys, the console) and
# tests/test_windows_timing.py (the frame rate), on private Xvfb servers.
#
# Usage: tools/test-windows.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR [JOBS]
set -u
cd "$(dirname "$0")/.."
NATIVE=$1
WIN=$2
JOBS=${3:-4}
WINE64=/usr/lib/wine/wine64
PREFIX=$(pwd)/$WIN/wineprefix # the one the Windows build's tests are given
export WINEDEBUG=-all

failed=
fail() {
    echo "FAILED: $1"
    failed="$failed
  $1"
}

# A prefix of its own, made anew: the program must need nothing a fresh
# Wine lacks. Its pages drawn by Wine's GDI renderer (see doc/DEVELOPMENT.md).
rm -rf "$PREFIX"
if ! { WINEPREFIX=$PREFIX DISPLAY= $WINE64 wineboot -i >/dev/null 2>&1 &&
    WINEPREFIX=$PREFIX $WINE64 reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f >/dev/null; }; then
    echo "FAILED: no Wine prefix could be made in $PREFIX"
    exit 1
fi
WINEPREFIX=$PREFIX /usr/lib/wine/wineserver64 -w

echo "=== tables and frames against the native build's"
cmake --build "$NATIVE" -j "$JOBS" --target dump_tables ripples >/dev/null || exit 1
"$NATIVE/tests/dump_tables" "$WIN/native.dump" || exit 1
WINEPREFIX=$PREFIX $WINE64 "$WIN/dump_tables.exe" "$WIN/windows.dump" &&
    python3 tests/compare_dumps.py "windows against native" "$WIN/native.dump" "$WIN/windows.dump" &&
    cmp "$WIN/native.dump" "$WIN/windows.dump" || fail "Windows tables and frames"

# The unit tests under wine64, then ripples.exe from the zip (the CTest
# tests of the Windows build, cmake/windows.cmake).
rm -rf "$WIN/unzipped" && mkdir -p "$WIN/unzipped"
unzip -q "$WIN"/ripples-*-windows-x86_64.zip -d "$WIN/unzipped" || exit 1
(cd "$WIN" && ctest --output-on-failure --no-tests=error) || fail "the Windows build's tests"
WINEPREFIX=$PREFIX /usr/lib/wine/wineserver64 -k

if [ -n "$failed" ]; then
    echo "Windows tests failed:$failed"
    exit 1
fi
echo "Windows tests passed"
