#!/usr/bin/env python3
"""The layers of the program, from its includes and from its layers' symbols.

Each folder is a layer, its sub-folders with it, and may use only its own
folder and the folders below it, in this order from the bottom:

    platform < base < runtime < table < screen < entry < dialogs < app

Includes: every file of a layer goes through the preprocessor (c++ -E, or
$CXX), which resolves each include as the build does: quotes or angle
brackets, a path relative to the file, a header in a sub-folder or named
.hpp, a macro that names the file. The include lines are also read as
written, so one that a condition leaves out counts as well. Including a file
of a higher layer, or a file of the source folder that is in no layer
(tests/, a build folder), is a breach.

Units: a file and its headers (x.cpp, x.h and x_internal.h) count as one
unit; no two units may include each other, directly or round a longer
circle. Every .cpp above platform/ has a header of its own name, so that
what it defines is declared where its unit's includes show it (platform/
implements its few interfaces, pc.h, files.h and backend.h, over many files;
app/main.cpp is the program's entry). No sources lie outside the layers
(tests/ and build folders aside). tests/ may include anything and is not read.

Symbols (--libraries BUILD): nm reads each layer's library,
BUILD/libkarvelo_<layer>.a. A symbol its objects use but do not define must
come from the same layer, a lower one or outside the program (the C and C++
libraries, ncurses); one that only a higher layer defines, say called through
a bare declaration, is a breach.

Prints every breach and exits 1 when there is one.

    scripts/check_layers.py [--libraries BUILD] [--jobs N] [SOURCE_FOLDER]
"""
import argparse
import concurrent.futures
import os
import re
import shlex
import subprocess
import sys

LAYERS = ["platform", "base", "runtime", "table", "screen", "entry", "dialogs", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
HEADER_ENDINGS = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tpp", ".inc")
SOURCE_ENDINGS = (".cpp", ".cc", ".cxx", ".c")
INTERNAL = "_internal"
WITHOUT_OWN_HEADER = {"app/main.cpp"}
NOT_SOURCES = {"tests"}
LIBRARY = "libkarvelo_{}.a"

WRITTEN_INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A line marker of the preprocessor's output: # LINE "FILE" FLAGS, where
# flag 1 enters an included file and flag 2 returns to the file that included it.
LINE_MARKER = re.compile(r'^# (\d+) "((?:[^"\\]|\\.)*)"((?: \d+)*)$', re.M)


def is_source(name):
    return name.endswith(HEADER_ENDINGS + SOURCE_ENDINGS)


def layer_of(rel):
    """The layer of a path relative to the source folder, or None."""
    first = rel.split("/", 1)[0]
    return first if "/" in rel and first in RANK else None


def unit_of(path):
    stem = os.path.splitext(path)[0]
    return stem[: -len(INTERNAL)] if stem.endswith(INTERNAL) else stem


class Tree:
    """The source folder: its layers' files, and paths relative to it."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.known = {}

    def rel(self, path):
        """`path` (relative to the source folder, or absolute) as a path
        relative to it, links resolved; None when it lies outside. Kept for
        the next call: the preprocessor names each system header many times."""
        if path not in self.known:
            full = os.path.realpath(os.path.join(self.root, path))
            rel = os.path.relpath(full, self.root)
            self.known[path] = None if rel == ".." or rel.startswith("../") else rel
        return self.known[path]

    def layer_files(self):
        files = []
        for layer in LAYERS:
            for folder, dirs, names in os.walk(os.path.join(self.root, layer)):
                dirs.sort()
                for name in sorted(names):
                    if is_source(name):
                        files.append(os.path.relpath(os.path.join(folder, name), self.root))
        return files

    def sources_outside_the_layers(self):
        found = []
        for name in sorted(os.listdir(self.root)):
            path = os.path.join(self.root, name)
            if name in RANK or name in NOT_SOURCES or name.startswith((".", "build")):
                continue
            if os.path.isfile(path) and is_source(name):
                found.append(f"{name}: a source outside the layers ({' '.join(LAYERS)})")
            elif os.path.isdir(path) and any(is_source(n) for _, _, names in os.walk(path) for n in names):
                found.append(f"{name}/: sources outside the layers ({' '.join(LAYERS)})")
        return found


def written_includes(tree, rel):
    """[(line, included file)] of the include lines of `rel` as written, each
    resolved as the compiler would (quotes: the file's folder, then the source
    folder; angle brackets: the source folder); files outside it left out."""
    found = []
    here = os.path.dirname(rel)
    with open(os.path.join(tree.root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = WRITTEN_INCLUDE.match(line)
            if not m:
                continue
            bases = [here, ""] if m.group(1) == '"' else [""]
            for base in bases:
                candidate = os.path.join(tree.root, base, m.group(2))
                if os.path.isfile(candidate):
                    target = tree.rel(candidate)
                    if target:
                        found.append((number, target))
                    break
    return found


def preprocessor():
    return shlex.split(os.environ.get("CXX", "c++"))


def preprocessed_includes(tree, rel):
    """([(including file, line, included file)], error) of every include the
    preprocessor enters while reading `rel`, both files in the source folder;
    error is its complaint when it stops."""
    command = preprocessor() + ["-std=c++20", "-x", "c++", "-w", "-E", "-I", ".", rel]
    # Bytes, decoded at once: decoding while reading is several times slower.
    done = subprocess.run(command, cwd=tree.root, capture_output=True)
    if done.returncode != 0:
        stderr = done.stderr.decode("utf-8", "replace")
        complaint = next((l for l in stderr.splitlines() if "error" in l), stderr.strip())
        return [], complaint or f"exit status {done.returncode}"
    found = []
    for parent, line, child in include_tree(done.stdout.decode("utf-8", "replace")):
        parent_rel, child_rel = tree.rel(parent), tree.rel(child)
        if parent_rel and child_rel:
            found.append((parent_rel, line, child_rel))
    return found, None


def include_tree(output):
    """[(including file, line or None, included file)] from the line markers
    of the preprocessor's output. The line of an include is the one before
    the line the marker returning from it names."""
    edges = []
    stack = []  # [file, index in edges of the include that entered it]
    for m in LINE_MARKER.finditer(output):
        line = int(m.group(1))
        name = m.group(2).replace('\\"', '"').replace("\\\\", "\\")
        flags = m.group(3).split()
        if "1" in flags:
            edges.append([stack[-1][0] if stack else None, None, name])
            stack.append([name, len(edges) - 1])
        elif "2" in flags and len(stack) > 1:
            entered = stack.pop()[1]
            if entered is not None:
                edges[entered][1] = line - 1
            stack[-1][0] = name
        elif stack:
            stack[-1][0] = name
        else:
            stack.append([name, None])
    return [(p, l, c) for p, l, c in edges if p is not None and not p.startswith("<")
            and not c.startswith("<")]


def read_includes(tree, files, jobs):
    """{(file, included file): line or None} over every file of the layers, and
    the breaches found on the way (files the preprocessor cannot read)."""
    edges = {}
    breaches = []

    def add(parent, line, child):
        if edges.get((parent, child)) is None:
            edges[(parent, child)] = line

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda rel: (rel, preprocessed_includes(tree, rel)), files)
        for rel, (found, error) in results:
            if error:
                breaches.append(f"{rel}: the preprocessor stops: {error}")
            for parent, line, child in found:
                add(parent, line, child)
            for line, child in written_includes(tree, rel):
                add(rel, line, child)
    return edges, breaches


def where(tree, parent, line):
    if line is None:
        return f"{parent}"
    try:
        with open(os.path.join(tree.root, parent), encoding="utf-8", errors="replace") as f:
            text = f.read().splitlines()[line - 1].strip()
    except (OSError, IndexError):
        return f"{parent}:{line}"
    return f"{parent}:{line}: {text}"


def include_breaches(tree, edges):
    """The breaches of the layers among the includes, and {unit: {unit: [where]}}."""
    breaches = []
    units = {}
    for (parent, child), line in sorted(edges.items()):
        from_layer, to_layer = layer_of(parent), layer_of(child)
        if from_layer is None:
            continue
        at = where(tree, parent, line)
        if to_layer is None:
            breaches.append(f"{at}: includes {child}, a file of no layer ({' '.join(LAYERS)})")
            continue
        if RANK[to_layer] > RANK[from_layer]:
            breaches.append(f"{at}: includes {child}: {from_layer}/ is below {to_layer}/")
        frm, to = unit_of(parent), unit_of(child)
        units.setdefault(frm, {})
        if to != frm:
            units[frm].setdefault(to, []).append(at)
    return breaches, units


def headerless_sources(tree, files):
    found = []
    for rel in files:
        if not rel.endswith(SOURCE_ENDINGS) or layer_of(rel) == "platform" or rel in WITHOUT_OWN_HEADER:
            continue
        unit = unit_of(rel)
        if not any(os.path.isfile(os.path.join(tree.root, unit + e)) for e in HEADER_ENDINGS):
            found.append(f"{rel}: no header {unit}.h of its own")
    return found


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


def library_symbols(path):
    """({defined global symbol: member}, {member: {undefined symbol}}) of one
    static library, as nm reads it (through the linker plugin for LTO objects)."""
    done = subprocess.run(shlex.split(os.environ.get("NM", "nm")) + ["-A", "-P", path],
                          capture_output=True, text=True, errors="replace")
    complaint = "\n".join(l for l in done.stderr.splitlines() if l.strip())
    if done.returncode != 0 or complaint:
        raise RuntimeError(f"nm {path}: {complaint or f'exit status {done.returncode}'}")
    defined = {}
    undefined = {}
    for line in done.stdout.splitlines():
        # LIBRARY[MEMBER]: NAME TYPE [VALUE [SIZE]]
        head, _, rest = line.partition("]: ")
        fields = rest.split()
        if len(fields) < 2:
            continue
        member = head.partition("[")[2]
        name, kind = fields[0], fields[1]
        if kind == "U":
            undefined.setdefault(member, set()).add(name)
        elif kind not in ("w", "v") and (kind.isupper() or kind == "u"):
            defined.setdefault(name, member)
    if not defined:
        raise RuntimeError(f"nm {path}: no symbols defined (no objects, or nm cannot read them)")
    return defined, undefined


def demangled(names):
    try:
        done = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True)
        out = done.stdout.splitlines()
        return dict(zip(names, out)) if len(out) == len(names) else {n: n for n in names}
    except (OSError, subprocess.CalledProcessError):
        return {n: n for n in names}


def member_source(files, layer, member):
    """The source of the object `member` (use.cpp.o) of `layer`'s library, when one fits."""
    stem = member[: -len(".o")] if member.endswith(".o") else member
    fits = [f for f in files if layer_of(f) == layer and os.path.basename(f) == stem]
    return fits[0] if len(fits) == 1 else f"{LIBRARY.format(layer)}({member})"


def symbol_breaches(tree, files, libraries):
    """The breaches among the symbols of the layers' libraries in `libraries`,
    and how many libraries were read."""
    breaches = []
    read = {}
    for layer in (l for l in LAYERS if os.path.isdir(os.path.join(tree.root, l))):
        path = os.path.join(libraries, LIBRARY.format(layer))
        if os.path.isfile(path):
            read[layer] = library_symbols(path)
        else:
            breaches.append(f"{path}: no library of {layer}/ (build it first)")
    found = []
    for layer, (_, undefined) in read.items():
        for member, names in sorted(undefined.items()):
            for name in sorted(names):
                if any(name in read[l][0] for l in read if RANK[l] <= RANK[layer]):
                    continue
                above = [l for l in read if RANK[l] > RANK[layer] and name in read[l][0]]
                if above:
                    found.append((layer, member, name, above[0]))
    names = demangled(sorted({f[2] for f in found}))
    for layer, member, name, above in found:
        definer = member_source(files, above, read[above][0][name])
        breaches.append(f"{member_source(files, layer, member)}: uses {names[name]}, which only "
                        f"{above}/ defines ({definer}): {layer}/ is below {above}/")
    return breaches, len(read)


def main():
    parser = argparse.ArgumentParser(description="Checks the layers of the program.")
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the source folder")
    parser.add_argument("--libraries", help="the build folder holding libkarvelo_<layer>.a")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    args = parser.parse_args()
    tree = Tree(args.root)
    files = tree.layer_files()
    try:
        edges, breaches = read_includes(tree, files, max(1, args.jobs))
    except OSError as e:
        print(f"check_layers: cannot run the preprocessor ({' '.join(preprocessor())}): {e}")
        return 2
    breaches = tree.sources_outside_the_layers() + headerless_sources(tree, files) + breaches
    found, units = include_breaches(tree, edges)
    breaches += found
    libraries = 0
    if args.libraries:
        try:
            found, libraries = symbol_breaches(tree, files, args.libraries)
        except (OSError, RuntimeError) as e:
            print(f"check_layers: {e}")
            return 2
        breaches += found
    for b in breaches:
        print(b)
    groups = circles(units)
    for group in groups:
        members = set(group)
        print("circle between " + ", ".join(group) + ":")
        for unit in group:
            for to, wheres in sorted(units[unit].items()):
                if to in members:
                    for at in wheres:
                        print(f"  {at}")
    if breaches or groups:
        print(f"check_layers: {len(breaches)} breach(es) of the layers, {len(groups)} circle(s)")
        return 1
    symbols = f", symbols of {libraries} libraries" if args.libraries else ""
    count = len({unit_of(f) for f in files})
    print(f"check_layers: {len(files)} files in {count} units{symbols}: layers and no circles hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
