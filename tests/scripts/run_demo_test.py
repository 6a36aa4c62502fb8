#!/usr/bin/env python3
"""scripts/run-demo against the build given on the command line: it runs the demo for the seconds
asked for and leaves nothing in the temporary folder, also when its test server ended before it
did; as a web daemon it serves on another port where 8443 is taken and prints that address and
the fingerprint of the certificate it serves."""
import hashlib
import os
import re
import shutil
import signal
import socket
import ssl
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


def clean_end(code, output):
    """The exit code, where the sanitizer runtime's leak check itself crashing at the exit of a
    program with many threads (its thread tracer dies, a fault of the runtime and not of the
    program) counts as the clean end it followed; a leak that the check finds still fails."""
    tracer_died = ("Tracer caught signal" in output and
                   "LeakSanitizer has encountered a fatal error" in output and
                   "detected memory leaks" not in output)
    return 0 if code == 1 and tracer_died else code


class RunDemoTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="run-demo-test-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def run_demo(self, seconds, while_running=None, options=()):
        environment = dict(os.environ, TMPDIR=self.scratch, HALYARD_BUILD_DIR=BUILD)
        environment.pop("DISPLAY", None)
        # The instance lock of a run of its own: another halyard of the same user does not delay it.
        locks = tempfile.mkdtemp(prefix="run-demo-locks-")
        environment["XDG_RUNTIME_DIR"] = locks
        self.addCleanup(shutil.rmtree, locks, True)
        demo = subprocess.Popen([RUN_DEMO, "--seconds", str(seconds), *options], env=environment,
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

    def test_the_web_daemon_serves_elsewhere_when_8443_is_taken_and_names_its_certificate(self):
        holder = socket.socket()
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            holder.bind(("127.0.0.1", 8443))
            holder.listen()
        except OSError:
            pass  # taken by someone else already: the case all the same
        self.addCleanup(holder.close)
        served = {}

        def check_served(demo):
            # The lines come as run-demo prints them; the address only once the daemon serves.
            lines = []
            deadline = time.monotonic() + WAIT
            while time.monotonic() < deadline and demo.poll() is None:
                line = demo.stdout.readline()
                lines.append(line)
                if "fingerprint" in line:
                    break
            text = "".join(lines)
            port = re.search(r"https://localhost:(\d+)/demo/", text)
            printed = re.search(r"fingerprint is ([0-9A-F:]+)", text)
            self.assertIsNotNone(port, text)
            self.assertIsNotNone(printed, text)
            self.assertNotEqual(port.group(1), "8443", text)
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
            context.check_hostname = False
            context.verify_mode = ssl.CERT_NONE
            with socket.create_connection(("127.0.0.1", int(port.group(1))), timeout=10) as raw:
                with context.wrap_socket(raw) as tls:
                    digest = hashlib.sha256(tls.getpeercert(binary_form=True)).hexdigest()
            served["printed"] = printed.group(1).replace(":", "").lower()
            served["served"] = digest

        code, output = self.run_demo(10, check_served, ["--web"])
        self.assertEqual(clean_end(code, output), 0, output)
        self.assertEqual(served["printed"], served["served"])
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
