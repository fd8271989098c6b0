#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How much of what a site's pages load does a copy of it load, offline, from file://?

Serves a site folder on 127.0.0.1, loads each of the given pages live in headless Chromium
and counts the resources they load (everything but the documents themselves), then copies
the site with trawlix-cli (the settings of a new install, then its browsable export), wget and
wget2, stops the server and loads the same pages from each copy through file://, counting
again. Chromium is driven over its DevTools protocol, with a small WebSocket client of our
own so that nothing beyond Python's standard library is needed.

    bench/copy_fidelity.py --cli build/src/cli/trawlix-cli --root tests/data/requisite-site \\
        --start docs/guide/ --pages docs/guide/ docs/guide/page2.html docs/guide/page3.html
"""

import argparse
import base64
import functools
import http.server
import json
import os
import re
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".mjs": "text/javascript",
        ".js": "text/javascript",
        ".woff2": "font/woff2",
        ".woff": "font/woff",
        ".webmanifest": "application/manifest+json",
        ".svg": "image/svg+xml",
        ".php": "text/html",
    }

    def log_message(self, *args):
        pass


def serve(root):
    handler = functools.partial(QuietHandler, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class WebSocket:
    """Just enough of RFC 6455 for a DevTools connection on 127.0.0.1."""

    def __init__(self, url):
        parts = urllib.parse.urlparse(url)
        self.sock = socket.create_connection((parts.hostname, parts.port))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            (f"GET {parts.path} HTTP/1.1\r\nHost: {parts.netloc}\r\nUpgrade: websocket\r\n"
             f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
             "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.sock.recv(1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError("no WebSocket: " + head.decode(errors="replace"))
        self.buffer = b""

    def send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        if len(data) < 126:
            header += bytes([0x80 | len(data)])
        elif len(data) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n, deadline):
        while len(self.buffer) < n:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                return None
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def receive(self, timeout):
        """The next text message, or None when none came within timeout seconds."""
        deadline = time.monotonic() + timeout
        message = b""
        while True:
            head = self._read(2, deadline)
            if head is None:
                return None
            length = head[1] & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2, deadline + 5))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8, deadline + 5))[0]
            payload = self._read(length, deadline + 5) if length else b""
            message += payload
            if head[0] & 0x80:
                if head[0] & 0x0F == 1:
                    return message.decode()
                message = b""


class Browser:
    def __init__(self, chromium):
        self.profile = tempfile.mkdtemp(prefix="fidelity-chromium-")
        self.process = subprocess.Popen(
            [chromium, "--headless", "--disable-gpu", "--no-sandbox",
             "--disable-background-networking", "--no-first-run",
             f"--user-data-dir={self.profile}", "--remote-debugging-port=0", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in self.process.stderr:
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                self.port = urllib.parse.urlparse(found.group(1)).port
                break
        else:
            raise RuntimeError("Chromium did not start")
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()
        self.next_id = 0

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=20)
        shutil.rmtree(self.profile, ignore_errors=True)

    def loaded(self, url, settle=1.5, limit=30):
        """The addresses of the resources the page at url loaded whole, and of those it missed."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/json/new?about:blank",
                                         method="PUT")
        target = json.load(urllib.request.urlopen(request))
        ws = WebSocket(target["webSocketDebuggerUrl"])

        def call(method, **params):
            self.next_id += 1
            ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))

        call("Network.enable")
        call("Network.setCacheDisabled", cacheDisabled=True)
        call("Page.enable")
        # Navigate only once the browser has taken the three, or early loads go unseen.
        answered, ready_by = set(), time.monotonic() + 10
        while len(answered) < 3 and time.monotonic() < ready_by:
            text = ws.receive(0.5)
            if text and "id" in json.loads(text):
                answered.add(json.loads(text)["id"])
        call("Page.navigate", url=url)
        requests, finished, failed = {}, set(), set()
        loaded_at = None
        end = time.monotonic() + limit
        while time.monotonic() < end:
            text = ws.receive(0.2)
            if text is None:
                if loaded_at and time.monotonic() - loaded_at > settle:
                    break
                continue
            event = json.loads(text)
            method, params = event.get("method"), event.get("params", {})
            if method == "Network.requestWillBeSent":
                # The page's own documents (the start and where a refresh leads) are not
                # resources; an object's or a frame's document is.
                own = params.get("type") == "Document" and params.get("frameId") == target["id"]
                if not own and not params["request"]["url"].startswith("data:"):
                    requests[params["requestId"]] = params["request"]["url"]
            elif method == "Network.responseReceived":
                if params["response"].get("status", 200) >= 400:
                    failed.add(params["requestId"])
            elif method == "Network.loadingFinished":
                finished.add(params["requestId"])
            elif method == "Network.loadingFailed":
                failed.add(params["requestId"])
            elif method == "Page.loadEventFired":
                loaded_at = time.monotonic()
            if method and method.startswith("Network.") and loaded_at:
                loaded_at = time.monotonic()
        urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/close/{target['id']}")
        ok = {requests[r] for r in requests if r in finished and r not in failed}
        missed = set(requests.values()) - ok
        return ok, missed


def add_site_arguments(parser):
    """The arguments that name the site and the pages measured, shared with serve_fidelity.py."""
    parser.add_argument("--root", required=True, help="the site's folder")
    parser.add_argument("--start", required=True, help="the start page, relative to the root")
    parser.add_argument("--pages", nargs="+", required=True,
                        help="the pages to load, relative to the root (the start among them)")
    parser.add_argument("--chromium", default="chromium")


def loaded_in_new_browser(chromium, url):
    """What the page at url loads, in a browser of its own, so that no cache or icon store
    carries over from another page."""
    browser = Browser(chromium)
    try:
        return browser.loaded(url)[0]
    finally:
        browser.close()


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)
    return result.returncode


def wget_copies(work, start, host):
    """The copies wget and wget2, those installed, make from start under work: name -> (the
    copy's folder, False as it is no export)."""
    copies = {}
    for tool in ("wget", "wget2"):
        if shutil.which(tool):
            folder = os.path.join(work, tool)
            os.makedirs(folder)
            run([tool, "-q", "-r", "-l", "inf", "-np", "-p", "-k", "-E", start], folder)
            # wget names the folder after the host and port, wget2 after the host alone.
            named = [folder + "/" + n for n in (host, host.split(":")[0])]
            copies[f"{tool} -r -np -p -k -E"] = (next(filter(os.path.isdir, named), folder), False)
    return copies


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True, help="the trawlix-cli to measure")
    add_site_arguments(parser)
    parser.add_argument("--keep", action="store_true", help="keep the copies' folder")
    parser.add_argument("--verbose", action="store_true", help="name what each copy missed")
    args = parser.parse_args()
    args.cli = os.path.abspath(args.cli)

    work = tempfile.mkdtemp(prefix="fidelity-")
    server = serve(os.path.abspath(args.root))
    host = f"127.0.0.1:{server.server_address[1]}"
    base = f"http://{host}/"
    def loaded(url):
        return loaded_in_new_browser(args.chromium, url)

    try:
        live = {page: loaded(base + page) for page in args.pages}
        if args.verbose:
            for page, urls in live.items():
                print(f"    live {page}: {sorted(os.path.basename(u) for u in urls)}")

        start = base + args.start
        start_dir = args.start if args.start.endswith("/") else os.path.dirname(args.start) + "/"
        ini = os.path.join(work, "dnld.ini")
        open(ini, "w").write("[Setup]\nDelay=0\n")
        copies = {}
        for name, extra in (("trawlix-cli (defaults)", []),
                            ("trawlix-cli --no-requisites", ["--no-requisites"])):
            t = os.path.join(work, "trawlix" + str(len(copies)))
            run([args.cli, "--quiet", "--settings", ini, "--folder", t + "/mirror",
                 "--save", t + "/site.tlx", *extra, start], work)
            run([args.cli, "--quiet", "--settings", ini, "--open", t + "/site.tlx",
                 "--export", t + "/export"], work)
            copies[name] = (t + "/export", True)
        copies.update(wget_copies(work, start, host))
        server.shutdown()
        server.server_close()

        print(f"site {args.root}, start {args.start}, {len(args.pages)} pages, "
              f"{sum(map(len, live.values()))} resources loaded live")
        for name, (folder, exported) in copies.items():
            count = total = 0
            missing = []
            for page in args.pages:
                local = local_page(folder, host, page, start_dir, args.start, exported)
                got = loaded("file://" + urllib.parse.quote(local)) if local else set()
                total += len(live[page])
                count += min(len(got), len(live[page]))
                if len(got) < len(live[page]):
                    missing.append(f"{page}: {len(got)} of {len(live[page])}")
                    if args.verbose:
                        names = lambda urls: sorted(os.path.basename(urllib.parse.unquote(
                            urllib.parse.urlparse(u).path)) for u in urls)
                        print(f"    {name} {page}: live {names(live[page])}, copy {names(got)}")
            share = 100.0 * count / total if total else 100.0
            print(f"  {name:28} {count:4} of {total:4} resources  {share:5.1f}%"
                  + (f"   ({'; '.join(missing[:4])})" if missing else ""))
    finally:
        if args.keep:
            print("copies kept in", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


def local_page(folder, host, page, start_dir, start, exported):
    """The file of a copy that stands for the live page, None when the copy has none."""
    if exported:
        if page == start:
            return os.path.join(folder, "index.html")  # leads to the start page
        place = os.path.join(folder, host, page)
    else:
        place = os.path.join(folder, page)
    if page.endswith("/"):
        candidates = [os.path.join(place, "index.html")]
        if os.path.isdir(place):
            candidates += sorted(os.path.join(place, f) for f in os.listdir(place)
                                 if re.fullmatch(r"index_\d+\.html", f))
    else:
        candidates = [place, place + ".html"]
    for candidate in candidates:
        if os.path.isfile(candidate):
            return candidate
    return None


if __name__ == "__main__":
    sys.exit(main())
