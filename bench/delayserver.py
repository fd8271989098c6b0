#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A static HTTP/1.1 server on 127.0.0.1 that waits D milliseconds before every answer.

It models a distant site: each answer costs the client one round of latency, while the server
itself costs next to nothing, so many keep-alive connections are served at once (a thread per
connection, files kept in memory after their first read). GET and HEAD only; a directory address ending in '/'
serves its index.html, one without the '/' is redirected as a static server does.

GET /__bench/count answers at once with the number of answers given so far (itself excluded),
so that a runner can tell how many requests a client made.

--selftest starts the server in a child process and measures how many answers per second a
number of keep-alive clients get from it.
"""

import argparse
import http.client
import os
import posixpath
import signal
import socket
import subprocess
import sys
import threading
import time
from urllib.parse import unquote

TYPES = {
    "html": "text/html",
    "htm": "text/html",
    "css": "text/css",
    "gif": "image/gif",
    "png": "image/png",
    "jpg": "image/jpeg",
    "txt": "text/plain",
}

REASONS = {200: "OK", 301: "Moved Permanently", 400: "Bad Request", 404: "Not Found",
           405: "Method Not Allowed"}


class Site:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.cache = {}

    def lookup(self, target):
        """Returns (status, body, content type, location) for a request target."""
        path = unquote(target.split("?", 1)[0].split("#", 1)[0])
        if not path.startswith("/"):
            return 400, b"", "text/plain", None
        cached = self.cache.get(path)
        if cached is not None:
            return cached
        clean = posixpath.normpath(path)
        if path.endswith("/"):
            clean = posixpath.join(clean, "index.html")
        full = os.path.join(self.root, clean.lstrip("/"))
        if os.path.commonpath([self.root, os.path.realpath(full)]) != self.root:
            answer = (404, b"", "text/plain", None)
        elif os.path.isdir(full):
            answer = (301, b"", "text/plain", path + "/")
        else:
            try:
                with open(full, "rb") as f:
                    body = f.read()
                ext = full.rsplit(".", 1)[-1].lower() if "." in os.path.basename(full) else ""
                answer = (200, body, TYPES.get(ext, "application/octet-stream"), None)
            except OSError:
                answer = (404, b"", "text/plain", None)
        self.cache[path] = answer
        return answer


class Server:
    """One thread per connection: a thread's sleep wakes within tens of microseconds, where an
    event loop's timer is rounded to whole milliseconds and would add that to every answer."""

    def __init__(self, site, delay):
        self.site = site
        self.delay = delay
        self.answers = 0
        self.lock = threading.Lock()

    def answer(self, method, target):
        if target == "/__bench/count":
            with self.lock:
                return 200, str(self.answers).encode(), "text/plain", None
        if self.delay > 0:
            time.sleep(self.delay)
        with self.lock:
            self.answers += 1
        if method not in ("GET", "HEAD"):
            return 405, b"", "text/plain", None
        return self.site.lookup(target)

    def handle(self, conn):
        reader = conn.makefile("rb", buffering=1 << 16)
        try:
            while True:
                request = reader.readline(1 << 16)
                if not request:
                    break
                if request in (b"\r\n", b"\n"):
                    continue
                parts = request.decode("latin-1").split()
                if len(parts) != 3:
                    break
                method, target, version = parts
                headers = {}
                while True:
                    line = reader.readline(1 << 16)
                    if line in (b"\r\n", b"\n", b""):
                        break
                    name, sep, value = line.decode("latin-1").partition(":")
                    if sep:
                        headers[name.strip().lower()] = value.strip().lower()
                length = int(headers.get("content-length", "0") or 0)
                if length:
                    reader.read(length)
                connection = headers.get("connection", "")
                keep = ("close" not in connection if version == "HTTP/1.1"
                        else "keep-alive" in connection)
                status, body, ctype, location = self.answer(method, target)
                out = [f"HTTP/1.1 {status} {REASONS[status]}",
                       "Server: bench-delay",
                       f"Content-Type: {ctype}",
                       f"Content-Length: {len(body)}"]
                if location:
                    out.append(f"Location: {location}")
                out.append("Connection: keep-alive" if keep else "Connection: close")
                data = ("\r\n".join(out) + "\r\n\r\n").encode("latin-1")
                conn.sendall(data if method == "HEAD" else data + body)
                if not keep:
                    break
        except (OSError, ValueError):
            pass
        finally:
            reader.close()
            conn.close()


def serve(root, port, delay, ready):
    state = Server(Site(root), delay)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1024)
    if ready:
        print(listener.getsockname()[1], flush=True)
    stopping = threading.Event()

    def stop(*_):
        stopping.set()
        listener.close()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    while not stopping.is_set():
        try:
            conn, _ = listener.accept()
        except OSError:
            break
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=state.handle, args=(conn,), daemon=True).start()
    print(f"answers: {state.answers}", file=sys.stderr)


def answer_rate(port, clients, seconds, path):
    """Answers per second that `clients` keep-alive clients get for `path` over `seconds`."""
    counts = [0] * clients
    deadline = time.monotonic() + seconds

    def client(i):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        while time.monotonic() < deadline:
            conn.request("GET", path)
            conn.getresponse().read()
            counts[i] += 1
        conn.close()

    start = time.monotonic()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return sum(counts) / (time.monotonic() - start)


def selftest(clients, seconds, delay_ms):
    """Serves a one-file site and counts the answers that keep-alive clients get."""
    import tempfile

    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "a.html"), "wb") as f:
            f.write(b"x" * 4000)
        child = subprocess.Popen([sys.executable, __file__, "--root", root, "--port", "0",
                                  "--delay", str(delay_ms), "--print-port"],
                                 stdout=subprocess.PIPE, text=True)
        port = int(child.stdout.readline())
        rate = answer_rate(port, clients, seconds, "/a.html")
        child.send_signal(signal.SIGTERM)
        child.wait()
        ideal = clients * 1000.0 / delay_ms if delay_ms > 0 else float("inf")
        print(f"{clients} clients, {delay_ms} ms: {rate:.0f} answers/s "
              f"(at most {ideal:.0f} with no cost but the wait)")
        return rate


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", help="folder to serve")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--delay", type=float, default=20.0, help="milliseconds before each answer")
    parser.add_argument("--print-port", action="store_true", help="print the port once listening")
    parser.add_argument("--selftest", type=int, metavar="CLIENTS",
                        help="measure the answer rate with this many clients")
    parser.add_argument("--seconds", type=float, default=3.0, help="length of the self-test")
    args = parser.parse_args()
    if args.selftest:
        selftest(args.selftest, args.seconds, args.delay)
        return 0
    if not args.root:
        parser.error("--root is needed")
    serve(args.root, args.port, args.delay / 1000.0, args.print_port)
    return 0


if __name__ == "__main__":
    sys.exit(main())
