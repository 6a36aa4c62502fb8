#!/usr/bin/env python3
"""A network camera for the webcam tests, on 127.0.0.1 and a port the system picks.

Prints "PORT <n>" once it listens; with --jpeg FILE it serves that picture as its JPEG; with --tls CERT KEY it also serves HTTPS with that certificate
on a second port and prints "TLSPORT <n>". Paths:
  /single.jpg     one JPEG picture, Content-Type "image/jpeg; charset=binary"
  /single.png     one PNG picture
  /stream         a multipart/x-mixed-replace stream of JPEG pictures, sent in chunks that end at
                  the offsets of ?cuts=a,b,... within each part (default: whole parts), ?frames=n
                  pictures (default endless, 30 a second)
  /endless        a stream part that never ends (no end marker)
  /stall          a stream whose answer headers come and then nothing
  /missing        404
  /page.html      an HTML page
  /basic.jpg      the picture behind Basic authentication (user "op", password "pw")
  /redirect       a redirect to /single.jpg
  /count          how many GET requests each path had, one "path count" line each
"""
import base64
import http.server
import socketserver
import sys
import threading
import time
import urllib.parse

JPEG = bytes([0xFF, 0xD8, 0xFF, 0xE0]) + b"picture" * 40 + bytes([0xFF, 0xD9])
PNG = bytes([0x89]) + b"PNG\r\n\x1a\n" + b"png" * 10

counts = {}
lock = threading.Lock()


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
            expected = "Basic " + base64.b64encode(b"op:pw").decode()
            if self.headers.get("Authorization") != expected:
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="camera"')
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_body(200, "image/jpeg", JPEG)
        elif url.path == "/count":
            with lock:
                text = "".join(f"{p} {n}\n" for p, n in sorted(counts.items()))
            self.send_body(200, "text/plain", text.encode())
        elif url.path in ("/stream", "/endless", "/stall"):
            self.stream(url.path, query)
        else:
            self.send_body(404, "text/plain", b"unknown")

    def stream(self, path, query):
        self.send_response(200)
        self.send_header("Content-Type", "multipart/x-mixed-replace; boundary=frame")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        try:
            if path == "/stall":
                time.sleep(60)
                return
            if path == "/endless":
                self.wfile.write(b"--frame\r\nContent-Type: image/jpeg\r\n\r\n\xff\xd8")
                while True:
                    self.wfile.write(b"x" * 65536)
                    self.wfile.flush()
            cuts = [int(c) for c in query.get("cuts", [""])[0].split(",") if c]
            frames = int(query.get("frames", ["0"])[0])
            sent = 0
            while frames == 0 or sent < frames:
                part = (b"--frame\r\nContent-Type: image/jpeg\r\n\r\n" + JPEG + b"\r\n")
                start = 0
                for cut in cuts + [len(part)]:
                    self.wfile.write(part[start:cut])
                    self.wfile.flush()
                    start = cut
                sent += 1
                time.sleep(1 / 30)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global JPEG
    # --jpeg FILE: a real picture for the single JPEG and the stream's parts (the benchmark).
    if len(sys.argv) == 3 and sys.argv[1] == "--jpeg":
        with open(sys.argv[2], "rb") as picture:
            JPEG = picture.read()
    server = Server(("127.0.0.1", 0), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        import ssl
        secure = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        threading.Thread(target=secure.serve_forever, daemon=True).start()
        print(f"TLSPORT {secure.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
