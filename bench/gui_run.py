#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Copies the static site through the desktop program and through trawlix-cli, turn about.

The site (bench/sitegen.py) is served by nginx on 127.0.0.1 as in runner.py's static scenario.
The desktop program runs as trawlix_guibench on Qt's offscreen platform with its page pane and
all; it reports the largest gap between two ticks of a 10 ms timer on its user-interface thread
during the copy, when the first tree item was shown, counted from the start and from the moment
the first page was stored, and how long the copy took (from "Site Download" to the drained list,
the CLI's own end). The CLI's figure is its wall time. Both copy the same area and kinds of
files with the same number of workers, and each copy is checked against the site's file list.
Prints a Markdown table of the medians and the targets.
"""

import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import runner  # noqa: E402

TARGET_GAP_MS = 100
TARGET_FIRST_ITEM_MS = 200
TARGET_RATIO = 1.1


def run_gui(binary, url, out, workers, log_path, timeout):
    cmd = [binary, "--url", url, "--folder", out + "/", "--threads", str(workers),
           "--area", "1", "--types", "2"]
    code, wall, cpu, rss, timed_out = runner.run_measured(cmd, out, log_path, timeout)
    figures = {}
    with open(log_path, errors="replace") as f:
        for line in f:
            if line.startswith("{"):
                figures = json.loads(line)
    return {"exit": code, "process_wall": wall, "cpu": cpu, "rss_kb": rss,
            "timed_out": timed_out, **figures}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", type=int, default=10000)
    parser.add_argument("--links", type=int, default=10)
    parser.add_argument("--workers", type=int, default=10)
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    build = os.path.join(HERE, "..", "build-bench")
    parser.add_argument("--gui", default=os.path.join(build, "bench", "trawlix_guibench"))
    parser.add_argument("--cli", default=os.path.join(build, "src", "cli", "trawlix-cli"))
    parser.add_argument("--work", help="folder for the site and the copies, kept afterwards")
    parser.add_argument("--timeout", type=float, default=1800.0)
    parser.add_argument("--json", help="write every run and the medians to this file")
    args = parser.parse_args()

    work = args.work or tempfile.mkdtemp(prefix="trawlix-guibench-")
    os.makedirs(work, exist_ok=True)
    site_root, manifest = runner.prepare_site(work, args.pages, args.links, args.seed)
    server = runner.Nginx(site_root, work)
    url = f"http://127.0.0.1:{server.port}/index.html"
    cli = runner.Trawlix("trawlix", args.cli)
    runs = {"gui": [], "cli": []}
    try:
        for rep in range(args.reps):
            for kind in (("gui", "cli") if rep % 2 == 0 else ("cli", "gui")):
                out = os.path.join(work, "out", kind)
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                log_path = os.path.join(work, f"{kind}-{rep}.log")
                load = os.getloadavg()[0]
                if kind == "gui":
                    run = run_gui(args.gui, url, out, args.workers, log_path, args.timeout)
                else:
                    code, wall, cpu, rss, timed_out = runner.run_measured(
                        cli.command(url, out, args.workers, work), out, log_path, args.timeout)
                    run = {"exit": code, "copy_s": wall, "cpu": cpu, "rss_kb": rss,
                           "timed_out": timed_out}
                run.update(runner.check_copy(out, manifest, site_root))
                run["load_before"] = load
                runs[kind].append(run)
                print(f"rep {rep + 1}/{args.reps} {kind}: " + json.dumps(run), flush=True)
                shutil.rmtree(out, ignore_errors=True)
    finally:
        server.stop()

    def median(kind, key):
        return statistics.median(r[key] for r in runs[kind])

    gui_copy, cli_copy = median("gui", "copy_s"), median("cli", "copy_s")
    gap = max(r["max_gap_ms"] for r in runs["gui"])
    first = median("gui", "first_item_after_store_ms")
    ratio = gui_copy / cli_copy
    complete = all(r["missing"] == 0 and r["exit"] == 0 for k in runs for r in runs[k])
    rows = [
        ("copy, desktop program (s, median)", f"{gui_copy:.2f}", ""),
        ("copy, trawlix-cli (s, median)", f"{cli_copy:.2f}", ""),
        ("desktop / CLI", f"{ratio:.2f}", f"<= {TARGET_RATIO}"),
        ("largest gap between 10 ms ticks (ms, worst run)", f"{gap}", f"<= {TARGET_GAP_MS}"),
        ("first tree item after the first stored page (ms, median)", f"{first:.0f}",
         f"<= {TARGET_FIRST_ITEM_MS}"),
        ("first tree item after Site Download (ms, median)",
         f"{median('gui', 'first_item_ms'):.0f}", ""),
        ("every copy complete", "yes" if complete else "no", "yes"),
    ]
    print(f"\n{args.pages} pages, {args.links} links a page, {args.workers} workers, "
          f"{args.reps} repetitions\n")
    print("| Figure | Value | Target |\n|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"runs": runs, "rows": rows}, f, indent=2)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    ok = complete and gap <= TARGET_GAP_MS and first <= TARGET_FIRST_ITEM_MS and ratio <= TARGET_RATIO
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
