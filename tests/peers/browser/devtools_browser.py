"""A real browser for the web visualisation's program tests: Debian's chromium, headless, driven
over its DevTools protocol. The test writes commands, one a line, and reads one answer a line.

    devtools_browser.py --profile DIR --certificate PEM [--chromium PATH] [--log FILE]

The browser trusts the certificate by the SHA-256 of its public key (the daemon's self-signed
one) and nothing else beyond the system's trust; it keeps cookies and storage in DIR, its own
profile, so that two drivers are two browsers with a session each. It prints "READY <version>"
once its page can be driven, or "NOCHROMIUM <why>" and ends with exit code 3 when there is no
browser to run. It ends the browser and itself on "quit", at the end of its input, on SIGTERM
and when its parent goes.

Commands and their answers ("OK ..." or "ERROR <why>"); points are canvas pixels of the panel:
  open URL                loads the page; OK <address of the page it ended at>
  login PASSWORD          types the password into the login form and presses Enter;
                          OK <address of the page that followed>
  url                     OK <address of the page shown>
  pixel X Y               OK RRGGBB, the panel's pixel
  area X Y W H            OK <SHA-256 of the area's pixels> <how many of them are dark>
  rgb X Y W H FILE        writes the area's pixels into FILE, three bytes each, row by row; OK
  keys KEY...             presses and releases each key on the focused element: a character,
                          or Enter, Backspace, Escape or Tab; OK
  press X Y | release X Y | click X Y
                          the left button down, up, or both at the panel's point
  click-element ID        a click at the middle of the page's element with that id
  eval EXPRESSION         OK <the expression's value in the page, as JSON>
  cookie NAME             OK <value of the page's cookie>, OK alone when there is none
  screenshot FILE         writes a PNG of the page; OK
  quit                    OK, then the browser and the driver end
"""
import argparse
import base64
import ctypes
import hashlib
import json
import os
import signal
import subprocess
import sys
import threading
import time

try:
    import websocket
except ImportError as error:
    print(f"NOCHROMIUM python3-websocket is missing: {error}", flush=True)
    sys.exit(3)

# Generous: the browser's start and a page's load take seconds on a loaded machine.
START_TIME = 90
LOAD_TIME = 60
ANSWER_TIME = 30


class DriverError(Exception):
    pass


def spki_fingerprint(certificate):
    """The base64 SHA-256 of the certificate's SubjectPublicKeyInfo, as chromium takes it."""
    public = subprocess.run(["openssl", "x509", "-in", certificate, "-noout", "-pubkey"],
                            check=True, capture_output=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "DER"], input=public,
                         check=True, capture_output=True).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


def end_with_parent():
    """Runs in the browser's process before it starts: it is killed when the driver goes, even
    when the driver itself is killed."""
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Connection:
    """One DevTools WebSocket: commands with ids, and the events that come between answers."""

    def __init__(self, url):
        # DevTools refuses WebSockets that come with an Origin header it was not told of.
        self.socket = websocket.create_connection(url, timeout=ANSWER_TIME, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def call(self, method, params=None, timeout=ANSWER_TIME):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        while True:
            message = self.receive(deadline)
            if message.get("id") == ident:
                if "error" in message:
                    raise DriverError(f"{method}: {message['error'].get('message')}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def receive(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise DriverError("the browser did not answer in time")
        self.socket.settimeout(left)
        try:
            return json.loads(self.socket.recv())
        except websocket.WebSocketTimeoutException:
            raise DriverError("the browser did not answer in time") from None

    def wait_event(self, name, timeout):
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == name:
                    del self.events[: i + 1]
                    return event
            self.events.clear()
            message = self.receive(deadline)
            if "method" in message:
                self.events.append(message)

    def close(self):
        try:
            self.socket.close()
        except (OSError, websocket.WebSocketException):
            pass


class Browser:
    def __init__(self):
        self.process = None
        self.browser = None
        self.page = None
        self.version = "?"

    def start(self, chromium, profile, certificate, log):
        os.makedirs(profile, exist_ok=True)
        port_file = os.path.join(profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        arguments = [
            chromium, "--headless", f"--user-data-dir={profile}", "--remote-debugging-port=0",
            # The test runs as root (CI does): chromium's sandbox refuses root, and only this
            # test browser, on loopback pages of our own, goes without it.
            "--no-sandbox",
            f"--ignore-certificate-errors-spki-list={spki_fingerprint(certificate)}",
            "--no-first-run", "--no-default-browser-check", "--disable-gpu",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-breakpad", "--disable-crash-reporter", "--password-store=basic",
            "--disable-features=Translate,MediaRouter,OptimizationHints",
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--force-device-scale-factor=1", "--window-size=1024,768", "--hide-scrollbars",
            "--mute-audio", "about:blank"]
        # Whatever chromium keeps beside its profile (its crash database, caches) stays in the
        # profile too, never in the user's home.
        home = os.path.join(profile, "home")
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_CACHE_HOME=os.path.join(home, ".cache"))
        self.process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=log, env=environment, start_new_session=True,
                                        preexec_fn=end_with_parent)
        deadline = time.monotonic() + START_TIME
        lines = []
        while len(lines) < 2:
            if self.process.poll() is not None:
                raise DriverError(f"chromium ended with code {self.process.returncode}")
            if time.monotonic() > deadline:
                raise DriverError("chromium did not open its DevTools port")
            time.sleep(0.05)
            try:
                with open(port_file, encoding="utf-8") as text:
                    lines = text.read().split("\n")
            except FileNotFoundError:
                pass
            # The port and the browser's path, once chromium has written both.
            if len(lines) < 2 or not lines[1].startswith("/devtools/browser/"):
                lines = []
        self.browser = Connection(f"ws://127.0.0.1:{lines[0]}{lines[1]}")
        self.version = self.browser.call("Browser.getVersion").get("product", "?")
        page = None
        while page is None:
            targets = self.browser.call("Target.getTargets")["targetInfos"]
            page = next((t for t in targets if t["type"] == "page"), None)
            if page is None:
                if time.monotonic() > deadline:
                    raise DriverError("chromium opened no page")
                time.sleep(0.05)
        self.page = Connection(f"ws://127.0.0.1:{lines[0]}/devtools/page/{page['targetId']}")
        self.page.call("Page.enable")

    def evaluate(self, expression):
        result = self.page.call("Runtime.evaluate", {"expression": expression,
                                                     "returnByValue": True,
                                                     "awaitPromise": True})
        if "exceptionDetails" in result:
            raise DriverError(result["exceptionDetails"].get("text", "script error"))
        return result["result"].get("value")

    def url(self):
        return self.evaluate("location.href")

    def open(self, address):
        self.page.events.clear()
        answer = self.page.call("Page.navigate", {"url": address})
        if answer.get("errorText"):
            raise DriverError(answer["errorText"])
        self.page.wait_event("Page.loadEventFired", LOAD_TIME)
        return self.url()

    def login(self, password):
        if not self.evaluate("(() => { const p = document.getElementById('p');"
                             " if (!p) return false; p.focus(); return true; })()"):
            raise DriverError("no login form on " + self.url())
        self.page.call("Input.insertText", {"text": password})
        self.page.events.clear()
        for kind in ("keyDown", "keyUp"):
            self.page.call("Input.dispatchKeyEvent",
                           {"type": kind, "key": "Enter", "code": "Enter",
                            "windowsVirtualKeyCode": 13, "nativeVirtualKeyCode": 13,
                            **({"text": "\r"} if kind == "keyDown" else {})})
        self.page.wait_event("Page.loadEventFired", LOAD_TIME)
        return self.url()

    def pixels(self, x, y, width, height):
        values = self.evaluate(
            "(() => { const c = document.getElementById('panel'); if (!c) return null;"
            f" const d = c.getContext('2d').getImageData({x}, {y}, {width}, {height}).data;"
            " const rgb = [];"
            " for (let i = 0; i < d.length; i += 4) rgb.push(d[i], d[i + 1], d[i + 2]);"
            " return rgb; })()")
        if values is None:
            raise DriverError("no panel on " + self.url())
        return bytes(values)

    def page_point(self, x, y):
        """The page coordinates of the middle of the panel's pixel."""
        box = self.evaluate(
            "(() => { const c = document.getElementById('panel'); if (!c) return null;"
            " const b = c.getBoundingClientRect();"
            " return [b.left, b.top, b.width / c.width, b.height / c.height]; })()")
        if box is None:
            raise DriverError("no panel on " + self.url())
        return box[0] + (x + 0.5) * box[2], box[1] + (y + 0.5) * box[3]

    def mouse(self, kinds, x, y):
        self.page.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in kinds:
            self.page.call("Input.dispatchMouseEvent",
                           {"type": kind, "x": x, "y": y, "button": "left",
                            "buttons": 1 if kind == "mousePressed" else 0, "clickCount": 1})

    SPECIAL_KEYS = {"Enter": (13, "\r"), "Backspace": (8, ""), "Escape": (27, ""),
                    "Tab": (9, "\t")}

    def key(self, name):
        code, text = self.SPECIAL_KEYS.get(name, (None, name))
        if code is None:
            if len(name) != 1:
                raise DriverError("unknown key: " + name)
            code = ord(name.upper()) if name.isalpha() else ord(name)
        for kind in ("keyDown", "keyUp"):
            event = {"type": kind, "key": name, "windowsVirtualKeyCode": code,
                     "nativeVirtualKeyCode": code}
            if kind == "keyDown" and text:
                event["text"] = text
            self.page.call("Input.dispatchKeyEvent", event)

    def element_point(self, ident):
        box = self.evaluate(
            f"(() => {{ const e = document.getElementById({json.dumps(ident)});"
            " if (!e) return null; const b = e.getBoundingClientRect();"
            " return [b.left + b.width / 2, b.top + b.height / 2]; })()")
        if box is None:
            raise DriverError(f"no element {ident} on " + self.url())
        return box

    def screenshot(self, path):
        data = self.page.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def close(self):
        if self.browser is not None:
            try:
                self.browser.call("Browser.close", timeout=10)
            except (DriverError, OSError, websocket.WebSocketException):
                pass
        for connection in (self.page, self.browser):
            if connection is not None:
                connection.close()
        if self.process is not None:
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                pass
            # Whatever chromium left of its helpers in its process group goes with it.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()


def run_command(browser, line):
    words = line.split()
    command, arguments = words[0], words[1:]
    if command == "eval" and arguments:
        return json.dumps(browser.evaluate(line.split(None, 1)[1]))

    def numbers(count):
        return [int(a) for a in arguments[:count]]
    if command == "open" and len(arguments) == 1:
        return browser.open(arguments[0])
    if command == "login" and len(arguments) == 1:
        return browser.login(arguments[0])
    if command == "url" and not arguments:
        return browser.url()
    if command == "pixel" and len(arguments) == 2:
        return browser.pixels(*numbers(2), 1, 1).hex()
    if command == "rgb" and len(arguments) == 5:
        # The area's pixels, three bytes each row by row, into the file.
        data = browser.pixels(*numbers(4))
        with open(arguments[4], "wb") as out:
            out.write(data)
        return ""
    if command == "area" and len(arguments) == 4:
        data = browser.pixels(*numbers(4))
        dark = sum(1 for i in range(0, len(data), 3) if max(data[i:i + 3]) < 0x80)
        return f"{hashlib.sha256(data).hexdigest()} {dark}"
    kinds = {"press": ["mousePressed"], "release": ["mouseReleased"],
             "click": ["mousePressed", "mouseReleased"]}
    if command in kinds and len(arguments) == 2:
        browser.mouse(kinds[command], *browser.page_point(*numbers(2)))
        return ""
    if command == "click-element" and len(arguments) == 1:
        browser.mouse(kinds["click"], *browser.element_point(arguments[0]))
        return ""
    if command == "keys" and arguments:
        for name in arguments:
            browser.key(name)
        return ""
    if command == "cookie" and len(arguments) == 1:
        cookies = browser.page.call("Network.getCookies", {"urls": [browser.url()]})["cookies"]
        return next((c["value"] for c in cookies if c["name"] == arguments[0]), "")
    if command == "screenshot" and len(arguments) == 1:
        browser.screenshot(arguments[0])
        return ""
    raise DriverError("unknown command: " + " ".join(words))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--profile", required=True)
    parser.add_argument("--certificate", required=True)
    parser.add_argument("--log", default=os.devnull)
    options = parser.parse_args()
    if not os.access(options.chromium, os.X_OK):
        print(f"NOCHROMIUM {options.chromium} is missing (scripts/install-deps)", flush=True)
        return 3

    # The end of the input, a signal or the parent's going all end the browser with the driver.
    parent = os.getppid()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    def watch_parent():
        while os.getppid() == parent:
            time.sleep(1)
        os.kill(os.getpid(), signal.SIGTERM)
    threading.Thread(target=watch_parent, daemon=True).start()

    browser = Browser()
    with open(options.log, "ab") as log:
        try:
            browser.start(options.chromium, options.profile, options.certificate, log)
            print(f"READY {browser.version}", flush=True)
            for line in sys.stdin:
                words = line.split()
                if not words:
                    continue
                if words == ["quit"]:
                    print("OK", flush=True)
                    break
                try:
                    answer = run_command(browser, line)
                    print(f"OK {answer}".rstrip(), flush=True)
                except (DriverError, ValueError, OSError, websocket.WebSocketException) as error:
                    print(f"ERROR {error}", flush=True)
        except (DriverError, OSError, subprocess.CalledProcessError,
                websocket.WebSocketException) as error:
            print(f"ERROR {error}", flush=True)
            return 1
        finally:
            browser.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
