#!/usr/bin/env python3
"""scripts/check-layers on small trees: a floor that includes its own or a lower floor passes, an
include or an include directory that climbs fails, and so does a folder without a floor."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts",
                       "check-layers")

FLOORS = """# Contributing

## Runtime floors

| floor | folder | holds |
| --- | --- | --- |
| 1 | `runtime/services` | services |
| 2 | `runtime/tags` | tags |
| 2 | `runtime/project` | project |
| 3 | `runtime/controls` | controls |

## Naming
"""

# A tree that keeps its floors: each file includes its own folder and lower floors only.
CLEAN = {
    "platform/src/Clock.cpp": "",
    "runtime/services/include/util/Text.h": "#pragma once\n",
    "runtime/services/src/Text.cpp": "#include <util/Text.h>\n",
    "runtime/tags/include/tags/Value.h": "#pragma once\n#include <util/Text.h>\n",
    "runtime/tags/src/Value.cpp": '#include <tags/Value.h>\n#include "Local.h"\n',
    "runtime/tags/src/Local.h": "#pragma once\n",
    "runtime/project/include/project/File.h": "#pragma once\n#include <util/Text.h>\n",
    "runtime/controls/include/controls/Button.h": "#pragma once\n#include <tags/Value.h>\n",
    "runtime/controls/src/Button.cpp":
        "#include <controls/Button.h>\n#include <project/File.h>\n#include <vector>\n",
}


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check-layers-test-")
        self.addCleanup(shutil.rmtree, self.root, True)
        os.makedirs(os.path.join(self.root, "scripts"))
        shutil.copy(CHECKER, os.path.join(self.root, "scripts", "check-layers"))
        self.write("CONTRIBUTING.md", FLOORS)
        for path, text in CLEAN.items():
            self.write(path, text)
        self.entries = []
        for path in CLEAN:
            if path.startswith("runtime/") and path.endswith(".cpp"):
                self.compile(path, ["runtime/services/include"])
        self.compile("platform/src/Clock.cpp", [])

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as stream:
            stream.write(text)

    def compile(self, path, includes):
        arguments = ["c++"] + [f"-I{os.path.join(self.root, entry)}" for entry in includes]
        self.entries.append({"directory": self.root, "file": path,
                             "arguments": arguments + ["-c", path]})

    def run_checker(self):
        database = os.path.join(self.root, "compile_commands.json")
        with open(database, "w", encoding="utf-8") as stream:
            json.dump(self.entries, stream)
        result = subprocess.run([sys.executable, os.path.join(self.root, "scripts", "check-layers"),
                                 database], capture_output=True, text=True, check=False)
        return result.returncode, result.stdout

    def test_a_tree_that_keeps_its_floors_passes(self):
        status, output = self.run_checker()
        self.assertEqual(status, 0, output)
        self.assertIn("8 files of runtime/", output)

    def test_an_include_that_climbs_fails(self):
        cases = [
            ("a header includes a higher floor", "runtime/tags/include/tags/Value.h",
             "#pragma once\n#include <controls/Button.h>\n", "controls/Button.h"),
            ("a source includes a folder of its own floor", "runtime/tags/src/Value.cpp",
             "#include <project/File.h>\n", "project/File.h"),
            ("the ground floor includes the top", "runtime/services/src/Text.cpp",
             '#include "controls/Button.h"\n', "controls/Button.h"),
            ("a relative path climbs", "runtime/tags/src/Value.cpp",
             '#include "../../controls/include/controls/Button.h"\n', "controls/Button.h"),
        ]
        for reason, path, text, named in cases:
            with self.subTest(reason):
                self.write(path, text)
                status, output = self.run_checker()
                self.assertEqual(status, 1, output)
                self.assertIn(path, output)
                self.assertIn(named, output)
                self.write(path, CLEAN[path])

    def test_an_include_directory_of_a_higher_floor_fails(self):
        self.compile("runtime/tags/src/Value.cpp", ["runtime/controls/include"])
        status, output = self.run_checker()
        self.assertEqual(status, 1, output)
        self.assertIn("runtime/tags/src/Value.cpp", output)
        self.assertIn("-Iruntime/controls/include", output)

    def test_a_folder_without_a_floor_fails(self):
        self.write("runtime/trends/src/Trend.cpp", "#include <util/Text.h>\n")
        status, output = self.run_checker()
        self.assertEqual(status, 1, output)
        self.assertIn("no floor", output)
        self.assertIn("runtime/trends", output)

    def test_a_missing_floors_table_is_an_error_of_its_own(self):
        self.write("CONTRIBUTING.md", "# Contributing\n")
        status, output = self.run_checker()
        self.assertEqual(status, 2, output)
        self.assertIn("Runtime floors", output)


if __name__ == "__main__":
    unittest.main()
