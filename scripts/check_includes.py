#!/usr/bin/env python3
"""The layers of the program, read from its #include lines.

Each folder is a layer and may include only its own folder and the folders
below it, in this order from the bottom:

    platform < base < runtime < table < screen < entry < dialogs < app

A file and its headers (x.cpp, x.h and x_internal.h) count as one unit; no
two units may include each other, directly or round a longer circle. Every
.cpp above platform/ has a header of its own name, so that what it defines
is declared where its unit's includes show it (platform/ implements its few
interfaces, pc.h, files.h and backend.h, over many files; app/main.cpp is
the program's entry). tests/ may include anything and is not read. Prints
every breach and exits 1 when there is one.

    scripts/check_includes.py [SOURCE_FOLDER]
"""
import os
import re
import sys

LAYERS = ["platform", "base", "runtime", "table", "screen", "entry", "dialogs", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".cpp")
INTERNAL = "_internal"
WITHOUT_OWN_HEADER = {"app/main.cpp"}


def unit_of(path):
    stem = os.path.splitext(path)[0]
    return stem[: -len(INTERNAL)] if stem.endswith(INTERNAL) else stem


def folders_outside_the_layers(root):
    """Folders of sources that are no layer (tests/ and build folders aside)."""
    found = []
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if name in RANK or name == "tests" or name.startswith((".", "build")) or not os.path.isdir(path):
            continue
        if any(f.endswith(SOURCE_ENDINGS) for f in os.listdir(path)):
            found.append(f"{name}/: sources outside the layers ({' '.join(LAYERS)})")
    return found


def read_includes(root):
    """{unit: {included unit: [where]}} and the breaches of the layers."""
    edges = {}
    breaches = folders_outside_the_layers(root)
    for layer in LAYERS:
        folder = os.path.join(root, layer)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            rel = f"{layer}/{name}"
            unit = unit_of(rel)
            if (name.endswith(".cpp") and layer != "platform" and rel not in WITHOUT_OWN_HEADER
                    and not os.path.isfile(os.path.join(root, unit + ".h"))):
                breaches.append(f"{rel}: no header {unit}.h of its own")
            edges.setdefault(unit, {})
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    where = f"{rel}:{number}: #include \"{target}\""
                    folder_of_target = target.split("/", 1)[0] if "/" in target else ""
                    if folder_of_target not in RANK:
                        breaches.append(f"{where}: not a file of a layer ({' '.join(LAYERS)})")
                        continue
                    if not os.path.isfile(os.path.join(root, target)):
                        breaches.append(f"{where}: no such file")
                        continue
                    if RANK[folder_of_target] > RANK[layer]:
                        breaches.append(f"{where}: {layer}/ is below {folder_of_target}/")
                    to = unit_of(target)
                    if to != unit:
                        edges[unit].setdefault(to, []).append(where)
    return edges, breaches


def circles(edges):
    """The strongly connected groups of more than one unit (Tarjan), each sorted."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    groups = []
    counter = [0]

    def visit(start):
        # Iterative depth-first walk: (unit, iterator over its successors).
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            unit, successors = work[-1]
            advanced = False
            for to in successors:
                if to not in index:
                    index[to] = low[to] = counter[0]
                    counter[0] += 1
                    stack.append(to)
                    on_stack.add(to)
                    work.append((to, iter(sorted(edges.get(to, {})))))
                    advanced = True
                    break
                if to in on_stack:
                    low[unit] = min(low[unit], index[to])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[unit])
            if low[unit] == index[unit]:
                group = []
                while True:
                    u = stack.pop()
                    on_stack.discard(u)
                    group.append(u)
                    if u == unit:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))

    for unit in sorted(edges):
        if unit not in index:
            visit(unit)
    return sorted(groups)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    edges, breaches = read_includes(root)
    for b in breaches:
        print(b)
    groups = circles(edges)
    for group in groups:
        members = set(group)
        print("circle between " + ", ".join(group) + ":")
        for unit in group:
            for to, wheres in sorted(edges[unit].items()):
                if to in members:
                    for where in wheres:
                        print(f"  {where}")
    if breaches or groups:
        print(f"check_includes: {len(breaches)} breach(es) of the layers, {len(groups)} circle(s)")
        return 1
    print(f"check_includes: {len(edges)} units, layers and no circles hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
