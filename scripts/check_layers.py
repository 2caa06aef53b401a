#!/usr/bin/env python3
"""Checks the layers of the product from its #include lines.

Fails when the top-level folders of the product include each other in a
circle, when a folder outside the windows reaches a window folder or a
Qt Widgets header, when the core reaches a backend or a front end, when
one backend folder reaches another, or when code that must build with any
C++20 compiler
(the standard-C++ folders, and the emulator's in-process part) includes a
Qt header. Tests, benchmarks and fuzz targets are left out: they may reach
any layer.

usage: check_layers.py SOURCE_DIR [QT_WIDGETS_INCLUDE_DIR]
       check_layers.py SOURCE_DIR --portable-sources
           prints the .cpp files that must compile with any C++20 compiler
"""
import os
import re
import sys

LEFT_OUT = {"tests", "benchmarks", "fuzz", "build", "docs", "dist", "scripts"}
WINDOW_FOLDERS = {"app", "benchview", "chooser", "widgets"}
# The emulator's files that need a Linux pseudo-terminal; the rest of sim/ is
# standard C++ too.
SIM_LINUX_ONLY = {"pty_line", "pty_server", "reader_on_pty", "slave_link", "sim_main"}
STANDARD_CPP_SIM = True
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)")
FRONT_END_FOLDERS = WINDOW_FOLDERS | {"cli", "web"}
CORE_FOLDERS = {"seams", "settings", "link", "commands", "firmware", "testmode", "fileaction", "bench"}
# The core is standard C++ only: it builds for every platform the tool runs on.
STANDARD_CPP_FOLDERS = CORE_FOLDERS
BACKENDS = "backends"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def product_files(root):
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        if folder.startswith(".") or folder in LEFT_OUT or not os.path.isdir(path):
            continue
        for base, _, names in os.walk(path):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield folder, os.path.join(base, name)


def must_be_standard(folder, path):
    if folder in STANDARD_CPP_FOLDERS:
        return True
    stem = os.path.splitext(os.path.basename(path))[0]
    return STANDARD_CPP_SIM and folder == "sim" and stem not in SIM_LINUX_ONLY


def widget_headers(qt_widgets_dir):
    if not qt_widgets_dir or not os.path.isdir(qt_widgets_dir):
        return {"QtWidgets", "QWidget", "QApplication", "QMainWindow", "QDialog"}
    names = {n for n in os.listdir(qt_widgets_dir) if not n.endswith(".h")}
    return names | {"QtWidgets"}


def backend_of(rel):
    """The backend folder ("backends/hidapi") a file lies in, if any."""
    parts = rel.split(os.sep)
    return "/".join(parts[:2]) if parts[0] == BACKENDS and len(parts) > 2 else None


def layer_fault(folder, rel, target):
    """Why including `target` from file `rel` in `folder` breaks the layers, if it does."""
    first = target.split("/")[0]
    if folder in CORE_FOLDERS and first == BACKENDS:
        return f"the core folder {folder}/ reaches the backends"
    if folder in CORE_FOLDERS | {BACKENDS} and first in FRONT_END_FOLDERS - WINDOW_FOLDERS:
        return f"{folder}/ reaches the front end {first}/"
    own = backend_of(rel)
    other = backend_of(target.replace("/", os.sep))
    if own and other and own != other:
        return f"{own}/ reaches another backend, {other}/"
    return None


def circles(graph):
    """Every elementary circle, each once, as a list of folders."""
    found = []
    nodes = sorted(graph)
    for start_index, start in enumerate(nodes):
        allowed = set(nodes[start_index:])
        stack = [(start, [start])]
        while stack:
            node, path = stack.pop()
            for nxt in sorted(graph.get(node, ())):
                if nxt == start and len(path) > 1:
                    found.append(path + [start])
                elif nxt in allowed and nxt not in path:
                    stack.append((nxt, path + [nxt]))
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    if len(sys.argv) > 2 and sys.argv[2] == "--portable-sources":
        for folder, path in product_files(root):
            if path.endswith(".cpp") and must_be_standard(folder, path):
                print(os.path.relpath(path, root))
        return 0
    forbidden_headers = widget_headers(sys.argv[2] if len(sys.argv) > 2 else None)
    folders = {f for f in os.listdir(root) if os.path.isdir(os.path.join(root, f))}
    graph = {}
    faults = []
    upward = 0
    qt_includes = 0
    for folder, path in product_files(root):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, target = match.groups()
                first = target.split("/")[0]
                if kind == '"' and "/" in target and first in folders:
                    if first != folder:
                        graph.setdefault(folder, set()).add(first)
                    fault = layer_fault(folder, rel, target)
                    if fault:
                        upward += 1
                        faults.append(f"{rel}:{number}: {fault}")
                    if folder not in WINDOW_FOLDERS and first in WINDOW_FOLDERS:
                        upward += 1
                        faults.append(f"{rel}:{number}: {folder}/ reaches the window folder {first}/")
                if kind == "<" and QT_HEADER.match(target) and must_be_standard(folder, path):
                    qt_includes += 1
                    faults.append(f"{rel}:{number}: {folder}/ is standard C++ but includes <{target}>")
                elif kind == "<" and folder not in WINDOW_FOLDERS:
                    header = target.split("/")[-1]
                    if target.startswith("QtWidgets") or header in forbidden_headers:
                        upward += 1
                        faults.append(f"{rel}:{number}: {folder}/ includes the widget header <{target}>")
    found = circles(graph)
    for circle in found:
        faults.append("circle between folders: " + " -> ".join(circle))
    for line in faults:
        print(line)
    print(f"{len(found)} circles between folders, {upward} arrows against the layers, "
          f"{qt_includes} Qt headers in standard C++")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
