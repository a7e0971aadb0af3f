#!/usr/bin/env bash
# Cross-builds Marlin for Windows and tests it: the 32-bit build (windows-x86, the plug-in's
# own platform) is built and its modules' export and import tables are checked; the 64-bit
# build (windows-x64) is built and its tests run under wine, in a wine prefix of its own.
# Usage: scripts/run-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows

cmake --preset windows-x86
cmake --build --preset windows-x86
python3 tests/windows/check_module_tables.py i686-w64-mingw32-objdump build/windows-x86/bin

cmake --preset windows-x64
cmake --build --preset windows-x64
# The test preset runs everything in this prefix. A persistent wine server is started once, so
# that each test program does not start (and wait for) one of its own; it is stopped at the end.
export WINEPREFIX="$PWD/build/windows-x64/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
stop_wineserver() { wineserver -k 2>/dev/null || true; }
trap stop_wineserver EXIT
# The server is started before the prefix is set up; one already serving this prefix (wineboot
# may leave its own running) serves as well.
wineserver -p 2>/dev/null || true
wineboot -i >/dev/null 2>&1 || true
# Windows open without a display through wine's null display driver: the test host's dialogs
# run (and are answered) there.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# A test program that wine fails to start at all shows up as a failure with no output (seen once
# in a CI run, passing on rerun); each failed test gets one more run before the stage fails. (The
# test hosts' exports no longer fail side by side: each has a temporary folder of its own.)
ctest --preset windows-x64 -j"$(nproc)" --repeat until-pass:2
