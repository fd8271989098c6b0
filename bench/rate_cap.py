#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The receive-rate cap of trawlix-cli ("MaxKBPerSecond"): copies files of random bytes from
a local server with four workers under each cap and prints the rate the copy reached.

    bench/rate_cap.py build/src/cli/trawlix-cli [--mb 4] [--caps 256,1024,4096]
"""
import argparse
import http.server
import os
import subprocess
import tempfile
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--mb", type=int, default=4, help="MB served, in files of 1 MB")
    parser.add_argument("--caps", default="256,1024,4096", help="caps in KB a second")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as root:
        site = os.path.join(root, "site")
        os.mkdir(site)
        links = ""
        for i in range(args.mb):
            with open(os.path.join(site, f"f{i}.bin"), "wb") as f:
                f.write(os.urandom(1 << 20))
            links += f'<a href="f{i}.bin">{i}</a>'
        with open(os.path.join(site, "index.html"), "w") as f:
            f.write(f"<html>{links}</html>")

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **k):
                super().__init__(*a, directory=site, **k)

            def log_message(self, *a):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f"http://127.0.0.1:{server.server_address[1]}/"
        print(f"{'cap KB/s':>9} {'seconds':>8} {'KB/s':>8} {'off by':>7}")
        for cap in (int(c) for c in args.caps.split(",")):
            out = os.path.join(root, f"out{cap}")
            start = time.monotonic()
            subprocess.run([args.cli, "--quiet", "--folder", out, "--types", "2", "--threads",
                            "4", "--max-kb-per-second", str(cap), url], check=True,
                           stdout=subprocess.DEVNULL)
            seconds = time.monotonic() - start
            rate = args.mb * 1024 / seconds
            print(f"{cap:>9} {seconds:>8.2f} {rate:>8.0f} {100 * (rate - cap) / cap:>6.1f}%")
        server.shutdown()


if __name__ == "__main__":
    main()
