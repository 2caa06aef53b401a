#!/usr/bin/env bash
# Makes the Windows release, mv4700-windows-x86_64.zip (mv4700.exe, the
# README for Windows and the manual as text), from the windows tree, and
# checks it: the program is a 64-bit console program (PE32+), it runs
# --version under wine, and it needs no DLL but Windows' own.
#
#   scripts/package-windows.sh [BUILD_DIR]   (default build/windows, built)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/windows}"
exe="$build/cli/mv4700.exe"
[ -f "$exe" ] || { echo "no $exe: build the windows preset first" >&2; exit 1; }
stage="$build/release/mv4700"
zip="$build/mv4700-windows-x86_64.zip"
rm -rf "$stage" "$zip"
mkdir -p "$stage"

x86_64-w64-mingw32-strip -o "$stage/mv4700.exe" "$exe"
# Text files with Windows line ends, for Notepad.
crlf() { sed 's/$/\r/'; }
crlf <dist/windows/README-Windows.txt >"$stage/README-Windows.txt"
groff -man -Tutf8 -P-cbou cli/mv4700.1 | crlf >"$stage/mv4700-manual.txt"
(cd "$stage/.." && zip -q -X -r "$(basename "$zip")" mv4700 && mv "$(basename "$zip")" ..)

# The checks, on what the zip holds.
check="$build/release/check"
rm -rf "$check"
mkdir -p "$check"
unzip -q "$zip" -d "$check"
for f in mv4700.exe README-Windows.txt mv4700-manual.txt; do
  [ -s "$check/mv4700/$f" ] || { echo "the zip lacks mv4700/$f" >&2; exit 1; }
done
program="$check/mv4700/mv4700.exe"
headers="$(x86_64-w64-mingw32-objdump -p "$program")"
grep -q 'Magic.*(PE32+)' <<<"$headers" || { echo "not a PE32+ program" >&2; exit 1; }
grep -q 'Subsystem.*(Windows CUI)' <<<"$headers" || { echo "not a console program" >&2; exit 1; }
# Windows' own DLLs only: nothing of mingw's (libstdc++, libgcc, winpthread).
system_dlls='^(kernel32|msvcrt|ucrtbase|setupapi|cfgmgr32|hid|shell32|user32|advapi32|api-ms-win-.*)\.dll$'
foreign="$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | grep -Ev "$system_dlls" || true)"
[ -z "$foreign" ] || { echo "needs DLLs beside it: $foreign" >&2; exit 1; }
version="$(WINEDEBUG=-all "${MV4700_WINE:-/usr/lib/wine/wine64}" "$program" --version </dev/null 2>&1 | tr -d '\r')"
grep -q '^mv4700 ' <<<"$version" || { echo "--version under wine said: $version" >&2; exit 1; }
echo "$zip: $(stat -c %s "$zip") bytes, mv4700.exe $(stat -c %s "$program") bytes; $(head -1 <<<"$version")"
