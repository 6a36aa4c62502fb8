#!/usr/bin/env python3
"""A network camera for the webcam tests, on 127.0.0.1 and a port the system picks.

Prints "PORT <n>" once it listens (on --port N, else a free one); with --jpeg FILE it serves that
picture as its JPEG; with --tls CERT KEY it also serves HTTPS with that certificate on a second
port and prints "TLSPORT <n>". Paths:
  /single.jpg     one JPEG picture, Content-Type "image/jpeg; charset=binary"
  /single.png     one PNG picture
  /stream         a multipart/x-mixed-replace stream of JPEG pictures, sent in chunks that end at
                  the offsets of ?cuts=a,b,... within each part (default: whole parts), ?frames=n
                  pictures (default endless), ?rate=r pictures a second (default 30); with
                  ?numbered=1 each picture holds its number ("picture 00000001", ...); with
                  ?headers=0 the pictures come back to back, without boundaries or part headers
  /garbage        a stream of bytes that never hold a picture's start marker
  /trickle        an answer (status line, headers and a stream part) one byte a second
  /endless        a stream part that never ends (no end marker)
  /stall          a stream whose answer headers come and then nothing
  /missing        404
  /page.html      an HTML page
  /basic.jpg      the picture behind Basic authentication (user "op", password "pw")
  /digest-md5.jpg, /digest-sha256.jpg
                  the picture behind Digest authentication (RFC 7616, qop "auth", the same
                  credentials) with the MD5 or the SHA-256 algorithm; nothing else is accepted
  /redirect       a redirect to /single.jpg
  /count          how many GET requests each path had, one "path count" line each
  /sent           how many stream pictures were sent, all streams together
"""
import argparse
import base64
import hashlib
import http.server
import re
import secrets
import socketserver
import sys
import threading
import time
import urllib.parse

JPEG = bytes([0xFF, 0xD8, 0xFF, 0xE0]) + b"picture" * 40 + bytes([0xFF, 0xD9])
PNG = bytes([0x89]) + b"PNG\r\n\x1a\n" + b"png" * 10

counts = {}
sent_pictures = 0
lock = threading.Lock()
# The nonces handed out in Digest challenges; a response to any other is refused.
nonces = set()

USER = "op"
PASSWORD = "pw"
REALM = "camera"
DIGEST_PATHS = {"/digest-md5.jpg": ("MD5", hashlib.md5),
                "/digest-sha256.jpg": ("SHA-256", hashlib.sha256)}
FIELD = re.compile(r'(\w+)=(?:"((?:[^"\\]|\\.)*)"|([^,\s]*))')


def digest_fields(header):
    """The name=value pairs of a Digest Authorization header, or None for another scheme."""
    if not header.startswith("Digest "):
        return None
    return {m.group(1).lower(): m.group(2) if m.group(2) is not None else m.group(3)
            for m in FIELD.finditer(header[7:])}


def digest_accepted(header, method, uri, algorithm, hash_function):
    fields = digest_fields(header)
    if fields is None:
        return False
    def h(text):
        return hash_function(text.encode()).hexdigest()
    with lock:
        known = fields.get("nonce") in nonces
    if (not known or fields.get("username") != USER or fields.get("realm") != REALM
            or fields.get("uri") != uri or fields.get("qop") != "auth"
            or fields.get("algorithm", "MD5").upper() != algorithm):
        return False
    ha1 = h(f"{USER}:{REALM}:{PASSWORD}")
    ha2 = h(f"{method}:{uri}")
    expected = h(":".join([ha1, fields["nonce"], fields.get("nc", ""), fields.get("cnonce", ""),
                           "auth", ha2]))
    return secrets.compare_digest(expected, fields.get("response", ""))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def refuse(self, challenge):
        self.send_response(401)
        self.send_header("WWW-Authenticate", challenge)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(url.query)
        with lock:
            counts[url.path] = counts.get(url.path, 0) + 1
        if url.path == "/single.jpg":
            self.send_body(200, "image/jpeg; charset=binary", JPEG)
        elif url.path == "/single.png":
            self.send_body(200, "image/png", PNG)
        elif url.path == "/page.html":
            self.send_body(200, "text/html; charset=utf-8", b"<html><body>page</body></html>")
        elif url.path == "/missing":
            self.send_body(404, "text/plain", b"not here")
        elif url.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/single.jpg")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif url.path == "/basic.jpg":
            expected = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
            if self.headers.get("Authorization") != expected:
                self.refuse(f'Basic realm="{REALM}"')
            else:
                self.send_body(200, "image/jpeg", JPEG)
        elif url.path in DIGEST_PATHS:
            algorithm, hash_function = DIGEST_PATHS[url.path]
            if digest_accepted(self.headers.get("Authorization", ""), "GET", self.path,
                               algorithm, hash_function):
                self.send_body(200, "image/jpeg", JPEG)
            else:
                nonce = secrets.token_hex(16)
                with lock:
                    nonces.add(nonce)
                self.refuse(f'Digest realm="{REALM}", qop="auth", algorithm={algorithm}, '
                            f'nonce="{nonce}", opaque="{secrets.token_hex(8)}"')
        elif url.path == "/sent":
            with lock:
                text = f"{sent_pictures}\n"
            self.send_body(200, "text/plain", text.encode())
        elif url.path == "/count":
            with lock:
                text = "".join(f"{p} {n}\n" for p, n in sorted(counts.items()))
            self.send_body(200, "text/plain", text.encode())
        elif url.path in ("/stream", "/endless", "/stall", "/garbage"):
            self.stream(url.path, query)
        elif url.path == "/trickle":
            self.trickle()
        else:
            self.send_body(404, "text/plain", b"unknown")

    def stream(self, path, query):
        global sent_pictures
        self.send_response(200)
        self.send_header("Content-Type", "multipart/x-mixed-replace; boundary=frame")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        try:
            if path == "/stall":
                time.sleep(60)
                return
            if path == "/garbage":
                while True:
                    self.wfile.write(b"no picture here " * 4096)
                    self.wfile.flush()
            if path == "/endless":
                self.wfile.write(b"--frame\r\nContent-Type: image/jpeg\r\n\r\n\xff\xd8")
                while True:
                    self.wfile.write(b"x" * 65536)
                    self.wfile.flush()
            cuts = [int(c) for c in query.get("cuts", [""])[0].split(",") if c]
            frames = int(query.get("frames", ["0"])[0])
            rate = float(query.get("rate", ["30"])[0])
            numbered = query.get("numbered", ["0"])[0] == "1"
            headers = query.get("headers", ["1"])[0] != "0"
            sent = 0
            while frames == 0 or sent < frames:
                picture = (bytes([0xFF, 0xD8]) + b"picture %08d" % (sent + 1) + bytes([0xFF, 0xD9])
                           if numbered else JPEG)
                part = (b"--frame\r\nContent-Type: image/jpeg\r\n\r\n" + picture + b"\r\n"
                        if headers else picture)
                start = 0
                for cut in cuts + [len(part)]:
                    self.wfile.write(part[start:cut])
                    self.wfile.flush()
                    start = cut
                sent += 1
                with lock:
                    sent_pictures += 1
                time.sleep(1 / rate)
        except (BrokenPipeError, ConnectionResetError):
            pass


    def trickle(self):
        answer = (b"HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=frame"
                  b"\r\n\r\n--frame\r\nContent-Type: image/jpeg\r\n\r\n" + JPEG)
        try:
            for byte in answer:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(1)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global JPEG
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    # A real picture for the single JPEG and the stream's parts (the benchmark, the demo).
    parser.add_argument("--jpeg")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    arguments = parser.parse_args()
    if arguments.jpeg:
        with open(arguments.jpeg, "rb") as picture:
            JPEG = picture.read()
    server = Server(("127.0.0.1", arguments.port), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    if arguments.tls:
        import ssl
        secure = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*arguments.tls)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        threading.Thread(target=secure.serve_forever, daemon=True).start()
        print(f"TLSPORT {secure.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
