#!/usr/bin/env python3
"""Shows that check_layers.py fails on each fault it is there for, in a small
made-up source tree, and passes the same tree without the faults."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        write(root, "seams/clock.h", "#include <cstdint>\n")
        write(root, "commands/run.cpp", "#include \"seams/clock.h\"\n")
        write(root, "sim/pty_server.cpp", "#include <QByteArray>\n")
        write(root, "app/main.cpp", '#include "commands/run.h"\n#include <QWidget>\n')
        code, out = run(root)
        if code != 0:
            failures.append("a sound tree failed:\n" + out)
        cases = [
            ("a Qt header in a standard C++ folder", "seams/text.cpp", "#include <QString>\n",
             "seams/text.cpp:1: seams/ is standard C++ but includes <QString>"),
            ("a Qt header in the in-process emulator", "sim/sim_serial.cpp", "#include <QByteArray>\n",
             "sim/sim_serial.cpp:1: sim/ is standard C++ but includes <QByteArray>"),
            ("a circle between folders", "seams/more.h", '#include "commands/run.h"\n',
             "circle between folders: commands -> seams -> commands"),
            ("the core reaching a window folder", "commands/x.cpp", '#include "app/tool.h"\n',
             "commands/x.cpp:1: commands/ reaches the window folder app/"),
        ]
        for name, rel, text, expected in cases:
            write(root, rel, text)
            code, out = run(root)
            if code == 0 or expected not in out:
                failures.append(f"{name}: exit {code}, expected the line {expected!r} in:\n{out}")
            os.remove(os.path.join(root, rel))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
