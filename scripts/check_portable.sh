#!/usr/bin/env bash
# Compiles the code that must build with any C++20 compiler (the files that
# check_layers.py --portable-sources names) with emscripten's em++, whose
# clang 14 and libc++ 13 lack parts of C++20 that g++ has: std::format,
# from_chars for double, jthread, ranges. Nothing is linked or run here.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
mapfile -t sources < <(python3 scripts/check_layers.py . --portable-sources)
[ ${#sources[@]} -gt 0 ] || { echo "no portable sources listed" >&2; exit 1; }
# The one definition the build gives the core (where the package puts the udev rule).
export MV4700_DEFINES='-DMV4700_INSTALLED_UDEV_RULE="/usr/lib/udev/rules.d/60-mv4700.rules"'
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -I{} sh -c \
    'em++ -std=c++20 -Wall -Wextra -Wpedantic -Werror "$MV4700_DEFINES" -I. -c "$1" -o "$2/$(echo "$1" | tr / _).o"' \
    _ {} "$out"
echo "em++ compiled ${#sources[@]} files"
