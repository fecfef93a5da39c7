#!/usr/bin/env python3
"""scripts/check_layers.py on a small tree of three layers (platform, table,
app): the clean tree passes, and each plant below fails with its breach."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "check_layers.py")
CXX = os.environ.get("CXX", "c++")

CLEAN = {
    "platform/clock.h": "#pragma once\nint Ticks();\n",
    "platform/clock.cpp": '#include "platform/clock.h"\nint Ticks() { return 1; }\n',
    "table/rows.h": "#pragma once\n#include <cstdint>\nint Rows();\n",
    "table/rows.cpp": '#include "table/rows.h"\n#include "platform/clock.h"\nint Rows() { return Ticks(); }\n',
    "app/run.h": "#pragma once\nint Run();\n",
    "app/run.cpp": '#include "app/run.h"\n#include "table/rows.h"\nint Run() { return Rows(); }\n',
}

# (what is planted, the files added or replaced, a line the check must print)
INCLUDE_PLANTS = [
    ("angle brackets", {"table/rows.cpp": CLEAN["table/rows.cpp"] + "#include <app/run.h>\n"},
     "table/rows.cpp:4: #include <app/run.h>: includes app/run.h: table/ is below app/"),
    ("a .hpp in a sub-folder, a relative path", {"table/inner/peek.hpp": '#pragma once\n#include "../../app/run.h"\n'},
     'table/inner/peek.hpp:2: #include "../../app/run.h": includes app/run.h: table/ is below app/'),
    ("a macro", {"table/rows.h": '#pragma once\n#define UP "app/run.h"\n#include UP\nint Rows();\n'},
     "table/rows.h:3: #include UP: includes app/run.h: table/ is below app/"),
    ("an include a condition leaves out", {"table/rows.h": '#pragma once\n#if 0\n#include "app/run.h"\n#endif\n'},
     'table/rows.h:3: #include "app/run.h": includes app/run.h: table/ is below app/'),
    ("a file of no layer", {"tests/help.h": "#pragma once\n", "table/rows.h": '#pragma once\n#include "tests/help.h"\n'},
     'table/rows.h:2: #include "tests/help.h": includes tests/help.h, a file of no layer'),
    ("a missing file", {"table/rows.h": '#pragma once\n#include "table/gone.h"\n'},
     "table/rows.h: the preprocessor stops:"),
    ("a circle", {"table/a.h": '#pragma once\n#include "table/b.h"\n', "table/b.h": '#pragma once\n#include "table/a.h"\n'},
     "circle between table/a, table/b:"),
    ("a .cpp without its header", {"table/lone.cpp": "int Lone() { return 0; }\n"},
     "table/lone.cpp: no header table/lone.h of its own"),
    ("sources outside the layers", {"tools/x.cpp": "int X() { return 0; }\n"},
     "tools/: sources outside the layers"),
]


def write_tree(root, plant):
    for rel, text in {**CLEAN, **plant}.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def build_libraries(root, build):
    """libkarvelo_<layer>.a of each layer of the tree, as the build makes them."""
    for layer in ("platform", "table", "app"):
        objects = []
        for name in sorted(os.listdir(os.path.join(root, layer))):
            if name.endswith(".cpp"):
                obj = os.path.join(build, f"{name}.o")
                subprocess.run([CXX, "-std=c++20", "-c", "-I", root, os.path.join(root, layer, name), "-o", obj],
                               check=True)
                objects.append(obj)
        subprocess.run(["ar", "rcs", os.path.join(build, f"libkarvelo_{layer}.a")] + objects, check=True)


def check(plant, with_symbols=False):
    with tempfile.TemporaryDirectory() as tmp:
        root, build = os.path.join(tmp, "src"), os.path.join(tmp, "build")
        os.makedirs(build)
        write_tree(root, plant)
        command = [sys.executable, SCRIPT, root]
        if with_symbols:
            build_libraries(root, build)
            command += ["--libraries", build]
        done = subprocess.run(command, capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        status, out = check({}, with_symbols=True)
        self.assertEqual(status, 0, out)
        self.assertIn("symbols of 3 libraries: layers and no circles hold", out)

    def test_each_include_plant_fails(self):
        for what, plant, line in INCLUDE_PLANTS:
            with self.subTest(what):
                status, out = check(plant)
                self.assertEqual(status, 1, out)
                self.assertIn(line, out)

    def test_call_through_a_bare_declaration_fails(self):
        plant = {"table/rows.cpp": CLEAN["table/rows.cpp"] + "int Run();\nint Late() { return Run(); }\n"}
        status, out = check(plant, with_symbols=True)
        self.assertEqual(status, 1, out)
        self.assertIn("table/rows.cpp: uses Run(), which only app/ defines (app/run.cpp): table/ is below app/", out)

    def test_missing_library_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {})
            done = subprocess.run([sys.executable, SCRIPT, tmp, "--libraries", tmp], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("libkarvelo_platform.a: no library of platform/", done.stdout)


if __name__ == "__main__":
    unittest.main()
