#!/usr/bin/env python3
"""cmake/LinkOnce.cmake on a small project: a library that a program names before one that depends
on it, or twice, is linked once, and the program still sees its headers, also where the other one
links it only privately."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

LINK_ONCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "cmake",
                         "LinkOnce.cmake")

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(LinkOnceFixture CXX)
include({link_once})
add_library(low STATIC low.cpp)
target_include_directories(low PUBLIC low_include)
add_library(high STATIC high.cpp)
target_link_libraries(high PUBLIC low)
add_library(hidden STATIC hidden.cpp)
target_link_libraries(hidden PRIVATE low)
add_executable(program main.cpp)
target_link_libraries(program PRIVATE low high)
target_link_libraries(program PRIVATE low)
add_executable(private_user main.cpp)
target_link_libraries(private_user PRIVATE low hidden)
{call}
"""


class LinkOnceTest(unittest.TestCase):
    def configure(self, call):
        root = tempfile.mkdtemp(prefix="link-once-test-")
        self.addCleanup(shutil.rmtree, root, True)
        source = os.path.join(root, "source")
        os.makedirs(os.path.join(source, "low_include"))
        for name in ("low.cpp", "high.cpp", "hidden.cpp", "main.cpp"):
            with open(os.path.join(source, name), "w", encoding="utf-8") as stream:
                stream.write("int main() { return 0; }\n" if name == "main.cpp" else "\n")
        with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as stream:
            stream.write(PROJECT.format(link_once=os.path.realpath(LINK_ONCE), call=call))
        build = os.path.join(root, "build")
        result = subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja"],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(os.path.join(build, "build.ninja"), encoding="utf-8") as stream:
            return stream.read()

    @staticmethod
    def link_line(ninja, program):
        block = re.search(r"build " + program + r": CXX_EXECUTABLE_LINKER[^\n]*\n((?:  [^\n]*\n)*)",
                          ninja)
        libraries = re.search(r"LINK_LIBRARIES = ([^\n]*)", block.group(1)).group(1).split()
        return [os.path.basename(item) for item in libraries if item.endswith(".a")]

    @staticmethod
    def sees_low_headers(ninja, program):
        block = re.search(r"build CMakeFiles/" + program + r"\.dir/main\.cpp\.o:[^\n]*\n((?:  [^\n]*\n)*)",
                          ninja)
        return "low_include" in block.group(1)

    def test_without_it_the_program_names_a_library_twice(self):
        ninja = self.configure("")
        self.assertEqual(self.link_line(ninja, "program").count("liblow.a"), 2)

    def test_each_library_is_linked_once_and_its_headers_still_reach_the_program(self):
        ninja = self.configure("halyard_link_each_library_once()")
        self.assertEqual(self.link_line(ninja, "program"), ["libhigh.a", "liblow.a"])
        self.assertTrue(self.sees_low_headers(ninja, "program"))

    def test_a_library_that_another_links_privately_is_linked_once_and_its_headers_reach(self):
        ninja = self.configure("halyard_link_each_library_once()")
        self.assertEqual(sorted(self.link_line(ninja, "private_user")), ["libhidden.a", "liblow.a"])
        self.assertTrue(self.sees_low_headers(ninja, "private_user"))


if __name__ == "__main__":
    unittest.main()
