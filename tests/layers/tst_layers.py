#!/usr/bin/env python3
"""tools/check-layers on a copy of the tree, one planting at a time: each crossing of the
layering must be reported at the file and line planted, under its rule; what the layering
allows must not be. The tree itself need not pass: only the planted line is looked at.
Usage: tst_layers.py SOURCE_DIR"""
import glob
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
FOLDERS = ("src", "tests", "benchmark", "fuzzing")

# name, plantings (file, line; the first is the one looked at), the rule it breaks or None
# where the layering allows it. A line goes in before the file's first #include, or at the
# end of a CMakeLists.txt, or is the first of a file made for it. {names} are the tree's own
# files, looked up in the copy (see Names).
ROWS = [
    ("upward include", [("{raster_cpp}", '#include "{classlib_h}"')], "upward"),
    ("upward, the product's form", [("{classlib_cpp}", '#include "ui_Unit1.h"')], "upward"),
    ("private header of another layer", [("{drawing_cpp}", '#include "{raster_p}"')], "private"),
    ("private header beside a layer's sources", [("{classlib_cpp}", '#include "Planted.h"'),
                                                 ("src/drawing/Planted.h", "#pragma once")], "private"),
    ("../ in src", [("{drawing_cpp}", '#include "../raster/{raster_p}"')], "relative"),
    ("../ in tests", [("tests/geometry/tst_geometry.cpp", '#include "../../src/{geometry_path}"')], "relative"),
    ("QPainter in classlib", [("{classlib_cpp}", "#include <QPainter>")], "painter"),
    ("QtGui/QImageReader in the raster", [("{raster_cpp}", "#include <QtGui/QImageReader>")], "painter"),
    ("Qt Widgets in the product", [("src/product/Unit1.cpp", "#include <QWidget>")], "widgets"),
    ("QtWidgets/ spelling in drawing", [("{drawing_cpp}", "#include <QtWidgets/QPushButton>")], "widgets"),
    ("PUBLIC link that hands nothing on", [("src/raster/CMakeLists.txt", "target_link_libraries(raster PUBLIC Qt6::Widgets)")],
     "public"),
    ("link to a higher layer", [("src/geometry/CMakeLists.txt", "target_link_libraries(geometry PRIVATE drawing)")], "link-up"),
    ("a layer's header through another's link", [("src/product/Unit1.cpp", '#include "{raster_h}"')], "unlinked"),
    ("public header of a PRIVATE link", [("src/product/Unit1.h", '#include "{raster_h}"'),
                                         ("src/CMakeLists.txt", "target_link_libraries(Unit1 PRIVATE raster)")], "exposed"),
    ("raster's private header in fuzzing", [("fuzzing/fuzz_raster.cpp", '#include "{raster_p}"')], "private"),
    ("raster's private header in another layer's test", [("tests/drawing/tst_drawing.cpp", '#include "{raster_p}"')],
     "private"),
    ("another private header in the raster's test", [("tests/raster/tst_raster.cpp", '#include "Planted_p.h"'),
                                                     ("src/drawing/Planted_p.h", "#pragma once")], "private"),
    ("Qt Widgets in a layer's test", [("tests/geometry/tst_geometry.cpp", "#include <QWidget>")], "widgets"),
    ("QPainter in the raster's test", [("tests/raster/tst_raster.cpp", "#include <QtGui/QPainter>")], "painter"),
    ("QImageReader in fuzzing", [("fuzzing/fuzz_texture.cpp", "#include <QImageReader>")], "painter"),
    ("the window's tests: Qt Widgets", [("tests/repaint/tst_repaint.cpp", "#include <QWidget>")], None),
    ("the drawing layer's test: QPainter", [("tests/drawing/tst_drawing.cpp", "#include <QPainter>")], None),
    ("two files leaning on each other", [("src/classlib/PanelAccessible.cpp", '#include "classlib/Panel.h"')], "mutual"),
    ("tests: any layer's public header", [("tests/classlib/tst_classlib.cpp", '#include "{raster_h}"')], None),
    ("tests/raster: the raster's private header", [("tests/raster/tst_raster.cpp", '#include "{raster_p}"')], None),
    ("benchmark: the raster's private header", [("benchmark/bench.cpp", '#include "{raster_p}"')], None),
    ("the raster: its own private header", [("{raster_cpp}", '#include "{raster_p}"')], None),
    ("the product: its generated form", [("src/product/Unit1.cpp", '#include "ui_Unit1.h"')], None),
    ("drawing: QPainter", [("{drawing_cpp}", "#include <QPainter>")], None),
    ("classlib: Qt Widgets", [("{classlib_cpp}", "#include <QtWidgets/QWidget>")], None),
]


def first(pattern):
    found = sorted(glob.glob(pattern))
    if not found:
        raise AssertionError(f"nothing in the tree matches {pattern}")
    return found[0]


def names():
    """The tree's own files the rows plant into and include: the first of each kind."""
    public = lambda layer: os.path.relpath(first(f"src/{layer}/include/{layer}/*.h"), f"src/{layer}/include")
    return {
        "raster_cpp": first("src/raster/*.cpp"),
        "drawing_cpp": first("src/drawing/*.cpp"),
        "classlib_cpp": first("src/classlib/*.cpp"),
        "classlib_h": public("classlib"),
        "raster_h": public("raster"),
        "raster_p": os.path.basename(first("src/raster/*_p.h")),
        "geometry_path": os.path.relpath(first("src/geometry/include/geometry/*.h"), "src"),
    }


def plant(path, text):
    """Puts `text` into `path` as a line of its own; returns the line's number."""
    if not os.path.exists(path):
        with open(path, "w", encoding="utf-8") as file:
            file.write(text + "\n")
        return 1
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines(keepends=True)
    if os.path.basename(path) == "CMakeLists.txt":
        at = len(lines)
    else:
        at = next((i for i, line in enumerate(lines) if line.startswith("#include")), 0)
    lines.insert(at, text + "\n")
    with open(path, "w", encoding="utf-8") as file:
        file.writelines(lines)
    return at + 1


class TestCheckLayers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = tempfile.mkdtemp(prefix="tst_layers.")
        # The folders the check reads (no .git: it reads them as they are) and the check itself.
        for folder in FOLDERS:
            shutil.copytree(os.path.join(SOURCE, folder), os.path.join(cls.tree, folder))
        os.mkdir(os.path.join(cls.tree, "tools"))
        shutil.copy2(os.path.join(SOURCE, "tools/check-layers"), os.path.join(cls.tree, "tools"))
        os.chdir(cls.tree)
        cls.names = names()

    @classmethod
    def tearDownClass(cls):
        os.chdir("/")
        shutil.rmtree(cls.tree)

    def check(self):
        run = subprocess.run([sys.executable, "tools/check-layers"], capture_output=True, text=True)
        self.assertEqual(run.stderr, "")
        return run.returncode, run.stdout.splitlines()

    def test_each_planting(self):
        for name, plantings, rule in ROWS:
            with self.subTest(name):
                plantings = [(path.format(**self.names), text.format(**self.names)) for path, text in plantings]
                kept = {path: pathlib.Path(path).read_text(encoding="utf-8") for path, _ in plantings if os.path.exists(path)}
                try:
                    lines = [plant(path, text) for path, text in plantings]
                    status, output = self.check()
                finally:
                    for path, _ in plantings:
                        if path in kept:
                            pathlib.Path(path).write_text(kept[path], encoding="utf-8")
                        elif os.path.exists(path):
                            os.remove(path)
                at = f"{plantings[0][0]}:{lines[0]}: "
                reported = [line for line in output if line.startswith(at)]
                if rule is None:
                    self.assertEqual(reported, [], "\n".join(output))
                else:
                    self.assertEqual(status, 1)
                    self.assertTrue(any(line.endswith(f"[{rule}]") for line in reported),
                                    f"no [{rule}] at {at}in:\n" + "\n".join(output))
                    self.assertRegex(output[-1], r"^layers: \d+ crossings")


if __name__ == "__main__":
    unittest.main(verbosity=2)
