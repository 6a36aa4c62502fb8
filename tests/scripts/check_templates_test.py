#!/usr/bin/env python3
"""scripts/check-templates on a two-file fixture: a template declared in one header and defined
in another, used by a source that sees only the declaration while a second source emits the
instantiation, as the release build's link failure had it."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                      "scripts", "check-templates")

DECLARATION = "template <typename T> T Twice(T value);\n"
DEFINITION = '#include "twice.h"\ntemplate <typename T> T Twice(T value) { return value + value; }\n'
# Sees the definition and emits Twice<unsigned short> for its own use (compiled without
# optimisation, so nothing is inlined).
EMITTER = '#include "twice_impl.h"\nunsigned short Emit(unsigned short v) { return Twice(v); }\n'
USER = '#include "twice.h"\nunsigned short Use(unsigned short v) { return Twice(v); }\n'


class CheckTemplates(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in files.items():
                with open(os.path.join(folder, name), "w", encoding="utf-8") as stream:
                    stream.write(text)
            entries = []
            for name in files:
                if name.endswith(".cpp"):
                    command = ["g++", "-std=c++20", "-O0", "-o", name + ".o", "-c",
                               os.path.join(folder, name)]
                    subprocess.run(command, cwd=folder, check=True)
                    entries.append({"directory": folder, "file": os.path.join(folder, name),
                                    "command": " ".join(command)})
            with open(os.path.join(folder, "compile_commands.json"), "w",
                      encoding="utf-8") as stream:
                json.dump(entries, stream)
            result = subprocess.run([sys.executable, SCRIPT, folder], capture_output=True,
                                    text=True, check=False)
            return result.returncode, result.stdout

    def test_use_without_definition_is_named(self):
        code, output = self.run_check({"twice.h": DECLARATION, "twice_impl.h": DEFINITION,
                                       "emitter.cpp": EMITTER, "user.cpp": USER})
        self.assertEqual(code, 1, output)
        self.assertIn("Twice<unsigned short>", output)
        self.assertIn("user.cpp", output)
        self.assertNotIn("emitter.cpp\n", output.split("checking them with clang", 1)[1])

    def test_declared_explicit_instantiation_passes(self):
        declared = DECLARATION + "extern template unsigned short Twice(unsigned short);\n"
        instantiating = EMITTER + "template unsigned short Twice(unsigned short);\n"
        code, output = self.run_check({"twice.h": declared, "twice_impl.h": DEFINITION,
                                       "emitter.cpp": instantiating, "user.cpp": USER})
        self.assertEqual(code, 0, output)

    def test_definition_in_the_header_passes(self):
        code, output = self.run_check({"twice.h": DEFINITION.replace('#include "twice.h"\n', ""),
                                       "twice_impl.h": '#include "twice.h"\n',
                                       "emitter.cpp": EMITTER, "user.cpp": USER})
        self.assertEqual(code, 0, output)
        self.assertIn("0 of 2 sources", output)


if __name__ == "__main__":
    unittest.main()
