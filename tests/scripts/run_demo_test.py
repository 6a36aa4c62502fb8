#!/usr/bin/env python3
"""scripts/run-demo against the build given on the command line: it runs the demo for the seconds
asked for and leaves nothing in the temporary folder, also when its test server ended before it
did."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

RUN_DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                        "scripts", "run-demo")
BUILD = None
# Generous: the demo's start-up takes seconds on a loaded machine with the sanitizers on.
WAIT = 120


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8") as stat:
                fields = stat.read().rsplit(")", 1)
            name = fields[0].split("(", 1)[1]
            if int(fields[1].split()[1]) == pid:
                found.append((int(entry), name))
        except (OSError, IndexError, ValueError):
            pass
    return found


class RunDemoTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="run-demo-test-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def run_demo(self, seconds, while_running=None):
        environment = dict(os.environ, TMPDIR=self.scratch, HALYARD_BUILD_DIR=BUILD)
        environment.pop("DISPLAY", None)
        demo = subprocess.Popen([RUN_DEMO, "--seconds", str(seconds)], env=environment,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            if while_running is not None:
                while_running(demo)
            output, _ = demo.communicate(timeout=WAIT + seconds)
        finally:
            if demo.poll() is None:
                demo.kill()
                demo.wait()
        return demo.returncode, output

    def test_ends_after_its_seconds_and_leaves_nothing(self):
        code, output = self.run_demo(2)
        self.assertEqual(code, 0, output)
        self.assertIn("test server on 127.0.0.1:", output)
        self.assertEqual(os.listdir(self.scratch), [])

    def test_a_server_that_ended_first_leaves_nothing_either(self):
        def stop_server(demo):
            deadline = time.monotonic() + WAIT
            while time.monotonic() < deadline:
                names = dict((name, pid) for pid, name in children(demo.pid))
                if "modbus_server" in names and "halyard" in names:
                    os.kill(names["modbus_server"], signal.SIGKILL)
                    return
                time.sleep(0.05)
            self.fail("run-demo started no server and program")

        code, output = self.run_demo(8, stop_server)
        self.assertEqual(code, 0, output)
        self.assertEqual(os.listdir(self.scratch), [])


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()
