#!/usr/bin/env python3
"""Checks that the web build compiled every file that must build with any
C++20 compiler (check_layers.py --portable-sources): em++'s clang 14 and
libc++ 13 lack parts of C++20 that g++ has (std::format, ranges, jthread).

usage: check_web_sources.py SOURCE_DIR BUILD_DIR
"""
import json
import os
import subprocess
import sys


def main():
    root, build = (os.path.abspath(a) for a in sys.argv[1:3])
    wanted = subprocess.run([sys.executable, os.path.join(root, "scripts/check_layers.py"), root,
                             "--portable-sources"], check=True, capture_output=True,
                            text=True).stdout.split()
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        compiled = {os.path.relpath(e["file"], root) for e in json.load(f)}
    missing = sorted(set(wanted) - compiled)
    for path in missing:
        print(f"{path}: not compiled by the web build")
    print(f"em++ compiled {len(wanted) - len(missing)} of {len(wanted)} portable files")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
