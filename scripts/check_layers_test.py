#!/usr/bin/python3
"""scripts/check_layers on a small checkout of its own: one file with one
include a row, which the check must accept or refuse.

Usage: check_layers_test.py [CHECK_SCRIPT]   (by default scripts/check_layers
beside this file; the script is run as ROOT/scripts/check_layers of the
temporary checkout, so any version of it can be tried on the table)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers")

LAYERS = """\
platform | services
render audio | the engine
battle | the simulation
progression | saves
ui | the screens
main | the entry
bench fuzz tools | programs
test support: support test_paths.h
test findings: fail
"""

CMAKE = """\
target_include_directories(qm PUBLIC ${CMAKE_SOURCE_DIR}/src /usr/include/stb)
target_include_directories(support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
"""

# The checkout every row starts from; it passes the check as it is.
FILES = {
    "src/platform/files.h": "",
    "src/render/draw.h": '#include "platform/files.h"\n',
    "src/audio/mixer.h": "#include <platform/files.h>\n",
    "src/battle/units/units.h": "",
    "src/battle/waves/waves.h": '#include "../units/units.h"\n',
    "src/progression/upgrades.h": '#include "battle/units/units.h"\n',
    "src/ui/hud/chieftain_screens.h": "",
    "src/main.cpp": '#include "ui/hud/chieftain_screens.h"\n',
    "tools/assetgen/generate.h": "",
    "fuzz/fuzz_target.h": "",
    "bench/bench_main.cpp": "#include <benchmark/benchmark.h>\n",
    "tests/test_paths.h": "",
    "tests/support/fixture.h": '#include "battle/units/units.h"\n',
    "tests/support/fixture.cpp": '#include "fixture.h"\n#include "ui/hud/chieftain_screens.h"\n',
    "tests/battle/battle_helpers.h": "",
    "tests/ui/ui_helpers.h": "",
}

ACCEPTED, REFUSED = True, False

# (file written, its text, accepted?), or ({file: text, ...}, accepted?). The
# files are added to the checkout above.
ROWS = [
    # Down the layer order, in both forms, by any path the compiler takes.
    ("src/ui/screen.cpp", '#include "battle/units/units.h"', ACCEPTED),
    ("src/ui/screen.cpp", "#include <platform/files.h>", ACCEPTED),
    ("src/battle/waves/spawn.cpp", '#include "waves.h"', ACCEPTED),
    ("src/battle/waves/spawn.cpp", '#include "../units/units.h"', ACCEPTED),
    ("src/battle/waves/spawn.cpp", '#include "battle/units/units.h"', ACCEPTED),
    ("src/battle/waves/spawn.cpp", '#  include "battle/../platform/files.h"', ACCEPTED),
    # Names that are no file of the project.
    ("src/battle/units/move.cpp", "#include <vector>\n#include <box2d/box2d.h>", ACCEPTED),
    ("src/battle/units/move.cpp", '#include "SDL2/SDL.h"\n#include "units/units.h"', ACCEPTED),
    # A climb through a folder that does not exist finds nothing, as in the compiler.
    ("src/battle/units/move.cpp", '#include "nowhere/../../../ui/hud/chieftain_screens.h"', ACCEPTED),
    ("bench/draw.cpp", '#include "ui/hud/chieftain_screens.h"\n#include "platform/files.h"', ACCEPTED),
    ("tools/assetgen/main.cpp", '#include "generate.h"', ACCEPTED),
    # Tests: their layer, the layers below, their own folder, the support.
    ("tests/battle/units_test.cpp", '#include "battle/units/units.h"\n#include "platform/files.h"', ACCEPTED),
    ("tests/battle/units_test.cpp", '#include "support/fixture.h"\n#include "test_paths.h"', ACCEPTED),
    ("tests/battle/units/move_test.cpp", '#include "../battle_helpers.h"\n#include <battle/units/units.h>', ACCEPTED),
    ("tests/support/session.h", '#include "progression/upgrades.h"\n#include "fixture.h"', ACCEPTED),
    ("tests/tools/generate_test.cpp", '#include "../../tools/assetgen/generate.h"', ACCEPTED),
    ("tests/support/sounds.cpp", '#include "../../tools/assetgen/generate.h"', ACCEPTED),

    # A climb read as its first segment only, or as "..".
    ("src/battle/units/hit.cpp", '#include "../../ui/hud/chieftain_screens.h"', REFUSED),
    ("src/battle/units/hit.cpp", '#include "battle/../progression/upgrades.h"', REFUSED),
    # The angle-bracket form of a project header.
    ("src/battle/units/hit.cpp", "#include <progression/upgrades.h>", REFUSED),
    # Folders and files of src/ that no layer names.
    ("src/newthing/thing.cpp", '#include "ui/hud/chieftain_screens.h"', REFUSED),
    ("src/newthing/thing.cpp", "", REFUSED),
    ("src/loose.h", "", REFUSED),
    # Every C++ suffix is read.
    ("src/battle/units/hit.hpp", '#include "ui/hud/chieftain_screens.h"', REFUSED),
    ("src/battle/units/hit.inc", '#include "ui/hud/chieftain_screens.h"', REFUSED),
    ("src/battle/units/hit.ipp", '#include "ui/hud/chieftain_screens.h"', REFUSED),
    ("src/battle/units/hit.cc", '#include "ui/hud/chieftain_screens.h"', REFUSED),
    ("src/battle/units/hit.hh", '#include "ui/hud/chieftain_screens.h"', REFUSED),
    ("src/battle/units/hit.cxx", '#include "ui/hud/chieftain_screens.h"', REFUSED),
    # Sideways, and the top programs among themselves.
    ("src/render/sprites.cpp", '#include "audio/mixer.h"', REFUSED),
    ("bench/fuzz_speed.cpp", '#include "../fuzz/fuzz_target.h"', REFUSED),
    # Code does not reach into tests/.
    ("src/battle/units/hit.cpp", '#include "support/fixture.h"', REFUSED),
    # Tests: a higher layer, another layer's tests, no layer at all.
    ("tests/battle/units_test.cpp", '#include "progression/upgrades.h"', REFUSED),
    ("tests/battle/units_test.cpp", '#include "../ui/ui_helpers.h"', REFUSED),
    ("tests/render/draw_test.cpp", "#include <audio/mixer.h>", REFUSED),
    ("tests/newthing/thing_test.cpp", '#include "platform/files.h"', REFUSED),
    ("tests/loose_test.cpp", '#include "platform/files.h"', REFUSED),
    ("tests/support/session.h", '#include "../battle/battle_helpers.h"', REFUSED),
    ("tests/support/speed.h", '#include "../../fuzz/fuzz_target.h"', REFUSED),
    ("tests/audio/sound_test.cpp", '#include "../../tools/assetgen/generate.h"', REFUSED),
    # What a test sees through the support's headers, header to header, is
    # checked as its own includes are; the support's .cpp files may reach
    # any layer (fixture.cpp above).
    ({"tests/support/saves.h": '#include "progression/upgrades.h"',
      "tests/ui/screen_test.cpp": '#include "support/saves.h"'}, ACCEPTED),
    ({"tests/support/saves.h": '#include "progression/upgrades.h"',
      "tests/battle/units_test.cpp": '#include "support/saves.h"'}, REFUSED),
    ({"tests/support/saves.h": '#include <progression/upgrades.h>',
      "tests/battle/units_test.cpp": '#include <support/saves.h>'}, REFUSED),
    ({"tests/support/saves.h": '#include "progression/upgrades.h"',
      "tests/support/battle.h": '#include "saves.h"',
      "tests/battle/units_test.cpp": '#include "support/battle.h"'}, REFUSED),
    ({"tests/support/saves.h": '#include "progression/upgrades.h"',
      "tests/battle/units/move_helpers.h": '#include "support/saves.h"'}, REFUSED),
    ({"tests/support/sounds.h": '#include "../../tools/assetgen/generate.h"',
      "tests/audio/sound_test.cpp": '#include "support/sounds.h"'}, REFUSED),
    ({"tests/support/a.h": '#include "b.h"\n#include "platform/files.h"',
      "tests/support/b.h": '#include "a.h"\n#include "render/draw.h"',
      "tests/render/draw_test.cpp": '#include "support/a.h"'}, ACCEPTED),
    ({"tests/support/a.h": '#include "b.h"\n#include "platform/files.h"',
      "tests/support/b.h": '#include "a.h"\n#include "render/draw.h"',
      "tests/platform/files_test.cpp": '#include "support/a.h"'}, REFUSED),
    # A name found in two include folders: which one the compiler takes
    # depends on the program.
    ({"tests/battle/units/units.h": "", "tests/ui/units_test.cpp": '#include "battle/units/units.h"'}, REFUSED),
]


class CheckLayersTable(unittest.TestCase):
    check_script = CHECK

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check_layers_test.")
        self.addCleanup(shutil.rmtree, self.root)
        self.write("scripts/layers.txt", LAYERS)
        self.write("CMakeLists.txt", CMAKE)
        shutil.copy(self.check_script, os.path.join(self.root, "scripts", "check_layers"))
        for path, text in FILES.items():
            self.write(path, text)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self):
        return subprocess.run([os.path.join(self.root, "scripts", "check_layers")], capture_output=True, text=True)

    def test_the_starting_checkout_passes(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_row(self):
        for *row, accepted in ROWS:
            files = row[0] if len(row) == 1 else {row[0]: row[1]}
            with self.subTest(files=files):
                for path, text in files.items():
                    self.write(path, text + "\n")
                result = self.run_check()
                for path in files:
                    os.remove(os.path.join(self.root, path))
                self.assertEqual(result.returncode, 0 if accepted else 1, result.stdout + result.stderr)

    def test_warned_test_findings_pass_but_code_still_fails(self):
        self.write("scripts/layers.txt", LAYERS.replace("test findings: fail", "test findings: warn"))
        self.write("tests/battle/units_test.cpp", '#include "progression/upgrades.h"\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("warning: tests/battle/units_test.cpp:1:", result.stdout)
        self.write("src/battle/units/hit.cpp", "#include <progression/upgrades.h>\n")
        result = self.run_check()
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("src/battle/units/hit.cpp:1: includes <progression/upgrades.h>: a higher layer", result.stdout)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        CheckLayersTable.check_script = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
