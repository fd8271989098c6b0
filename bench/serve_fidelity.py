#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""How much of what a site's pages load does a copy load from file:// and from trawlix-cli --serve?

The same measure as copy_fidelity.py (live pages in headless Chromium against each copy, the
network cut), with a second column: each copy served by `trawlix-cli --serve` on 127.0.0.1
and its pages loaded over HTTP, where browsers allow web fonts, fetch and XHR that they refuse
between files opened from the disk.

    bench/serve_fidelity.py --cli build/src/cli/trawlix-cli --root tests/data/requisite-site \\
        --start docs/guide/ --pages docs/guide/ docs/guide/page2.html docs/guide/page3.html
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from copy_fidelity import (add_site_arguments, loaded_in_new_browser, local_page,  # noqa: E402
                           run, serve, wget_copies)


class Served:
    """A copy served by trawlix-cli --serve while the object lives."""

    def __init__(self, cli, folder):
        self.process = subprocess.Popen([cli, "--serve", folder], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"at (http://127\.0\.0\.1:\d+/)", line)
        if not found:
            raise RuntimeError("trawlix-cli --serve printed no address: " + line)
        self.base = found.group(1)

    def close(self):
        self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=20)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True, help="the trawlix-cli to measure and serve with")
    add_site_arguments(parser)
    parser.add_argument("--verbose", action="store_true", help="name what each copy missed")
    args = parser.parse_args()
    args.cli = os.path.abspath(args.cli)

    work = tempfile.mkdtemp(prefix="serve-fidelity-")
    server = serve(os.path.abspath(args.root))
    host = f"127.0.0.1:{server.server_address[1]}"
    base = f"http://{host}/"

    def loaded(url):
        return loaded_in_new_browser(args.chromium, url)

    try:
        live = {page: loaded(base + page) for page in args.pages}
        start = base + args.start
        start_dir = args.start if args.start.endswith("/") else os.path.dirname(args.start) + "/"
        ini = os.path.join(work, "dnld.ini")
        open(ini, "w").write("[Setup]\nDelay=0\nNumberOfTreads=4\n")
        copies = {}
        t = os.path.join(work, "trawlix")
        started = time.monotonic()
        run([args.cli, "--quiet", "--settings", ini, "--folder", t + "/mirror", "--save",
             t + "/site.tlx", start], work)
        run([args.cli, "--quiet", "--settings", ini, "--open", t + "/site.tlx", "--export",
             t + "/export"], work)
        copies["trawlix-cli (defaults), export"] = (t + "/export", True)
        copies.update(wget_copies(work, start, host))
        copied = time.monotonic() - started
        server.shutdown()
        server.server_close()

        total = sum(map(len, live.values()))
        print(f"site {args.root}, start {args.start}, {len(args.pages)} pages, {total} resources "
              f"loaded live; copies made in {copied:.0f} s")
        print(f"  {'copy':34} {'file://':>18} {'--serve':>18}")
        for name, (folder, exported) in copies.items():
            counts = {"file": 0, "serve": 0}
            served = Served(args.cli, folder)
            try:
                for page in args.pages:
                    local = local_page(folder, host, page, start_dir, args.start, exported)
                    if not local:
                        continue
                    relative = os.path.relpath(local, folder)
                    for way, url in (("file", "file://" + urllib.parse.quote(local)),
                                     ("serve", served.base + urllib.parse.quote(relative))):
                        got = loaded(url)
                        counts[way] += min(len(got), len(live[page]))
                        if args.verbose and len(got) < len(live[page]):
                            print(f"    {name} {way} {page}: {len(got)} of {len(live[page])}")
            finally:
                served.close()
            cells = [f"{counts[w]:4} of {total:4} {100.0 * counts[w] / total if total else 100:5.1f}%"
                     for w in ("file", "serve")]
            print(f"  {name:34} {cells[0]:>18} {cells[1]:>18}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
