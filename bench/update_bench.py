#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Updates of an unchanged site, and compressed first copies, against a real nginx.

For each `if_modified_since` mode of nginx (`exact`, its default, and `before`) the site is
copied once with trawlix-cli (--save) and once with wget2, then brought up to date with
`trawlix-cli --open` and `wget2 -N`; trawlix-cli runs under faketime on the 5th of the month, a
day whose date has one digit (wget2 on the real clock: faketime also moves the times of its
files, which its re-checks send). The runner counts the answers and the body bytes nginx sent for
each update (from its access log) and the wall time. Then nginx serves the site with `gzip on`
for HTML and CSS and trawlix-cli makes a first copy with "Compression" 1 and one with 0; the
bytes sent are compared and the stored files checked against the site, byte for byte.
Targets: an update re-sends at most 1% of the site's bytes and takes no longer than wget2 -N;
the compressed copy moves at most half the bytes of the identity copy.
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import runner  # noqa: E402

FAKE_DAY = "2027-01-05 12:00:00"


class ConfiguredNginx(runner.Nginx):
    """runner's nginx with the 304 rule and gzip set."""

    def __init__(self, root, work, if_modified_since, gzip):
        self.extra = (f"if_modified_since {if_modified_since};\n    gzip {'on' if gzip else 'off'};\n"
                      "    gzip_types text/css;")
        original = runner.HERE
        with open(os.path.join(original, "nginx.conf.in")) as f:
            conf = f.read().replace("gzip off;", self.extra)
        folder = tempfile.mkdtemp(prefix="conf-", dir=work)
        with open(os.path.join(folder, "nginx.conf.in"), "w") as f:
            f.write(conf)
        runner.HERE = folder
        try:
            super().__init__(root, work)
        finally:
            runner.HERE = original

    def mark(self):
        return os.path.getsize(self.log) if os.path.exists(self.log) else 0

    def since(self, mark, text_only=False):
        """(answers, 304 answers, body bytes) logged after mark; text_only: of HTML and CSS."""
        answers = not_modified = sent = 0
        with open(self.log, "rb") as f:
            f.seek(mark)
            for line in f:
                if b"/__bench/" in line:
                    continue
                fields = line.split(b'"')
                if len(fields) < 3:
                    continue
                status, size = fields[2].split()[:2]
                target = fields[1].split()[1] if len(fields[1].split()) > 1 else b""
                if text_only and not (target.endswith((b".html", b".css", b"/"))):
                    continue
                answers += 1
                not_modified += status == b"304"
                sent += int(size) if size.isdigit() else 0
        return answers, not_modified, sent


def faked(cmd):
    faketime = shutil.which("faketime")
    if not faketime:
        return cmd, "real clock (faketime missing)"
    return [faketime, FAKE_DAY] + cmd, f"clock at {FAKE_DAY}"


def timed(cmd, log_path):
    env = dict(os.environ, DONT_FAKE_MONOTONIC="1")
    start = time.perf_counter()
    with open(log_path, "wb") as log:
        code = subprocess.call(cmd, stdout=log, stderr=log, stdin=subprocess.DEVNULL, env=env)
    return code, time.perf_counter() - start


def median_run(cmd, out, nginx, reps, prepare=lambda: None):
    """(exit, median seconds, answers, 304 answers, bytes) over reps runs of an update; the
    counts are those of the last run (an unchanged site answers every run alike)."""
    times = []
    for _ in range(reps):
        prepare()
        mark = nginx.mark()
        code, seconds = timed(cmd, os.path.join(out, "update.log"))
        times.append(seconds)
        counts = nginx.since(mark)
    return (code, sorted(times)[len(times) // 2]) + counts


def site_bytes(root):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(root) for f in files)


def same_files(copy_root, site_root):
    """Files of the copy that differ from the site's, and files of the site missing. A folder's
    page (index.html, fetched as "folder/") is stored under a generated index_N.html."""
    differ = missing = 0
    for d, _, files in os.walk(site_root):
        for name in files:
            original = os.path.join(d, name)
            stored = os.path.join(copy_root, os.path.relpath(original, site_root))
            candidates = [stored]
            if name == "index.html" and os.path.isdir(os.path.dirname(stored)):
                folder = os.path.dirname(stored)
                candidates += [os.path.join(folder, f) for f in os.listdir(folder)
                               if runner.INDEX_NAME.match(f)]
            present = [c for c in candidates if os.path.exists(c)]
            if not present:
                missing += 1
            elif not any(filecmp.cmp(original, c, shallow=False) for c in present):
                differ += 1
    return differ, missing


def trawlix(cli, ini, out, workers, extra):
    return [cli, "--settings", ini, "--folder", out + "/", "--threads", str(workers), "--area",
            "1", "--types", "2", "--quiet"] + extra


def wget2(binary, url, out, workers, extra):
    return [binary, "--no-config", "--quiet", "--recursive", "--level=inf",
            f"--max-threads={workers}", "--robots=off", "--directory-prefix", out] + extra + [url]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", type=int, default=10000)
    parser.add_argument("--links", type=int, default=10)
    parser.add_argument("--workers", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--reps", type=int, default=5, help="runs of each update (median)")
    parser.add_argument("--cli", default=os.path.join(HERE, "..", "build-bench", "src", "cli",
                                                      "trawlix-cli"))
    parser.add_argument("--work", help="folder for the site and copies (default: temporary)")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    wget2_binary = shutil.which("wget2")
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="trawlix-update-"))
    os.makedirs(work, exist_ok=True)
    site_root, _ = runner.prepare_site(work, args.pages, args.links, args.seed)
    total = site_bytes(site_root)
    print(f"site: {args.pages} pages, {total} bytes; work folder {work}")
    ini = os.path.join(work, "trawlix.ini")
    with open(ini, "w") as f:
        f.write("[Setup]\nMaxElements=0\n")
    rows = []
    for mode in ("exact", "before"):
        nginx = ConfiguredNginx(site_root, work, mode, gzip=False)
        url = f"http://127.0.0.1:{nginx.port}/index.html"
        try:
            out = tempfile.mkdtemp(prefix=f"trawlix-{mode}-", dir=work)
            tlx = os.path.join(out, "site.tlx")
            cmd, clock = faked(trawlix(cli, ini, out, args.workers, ["--save", tlx, url]))
            timed(cmd, os.path.join(out, "first.log"))
            for label, drop_validators in (("trawlix-cli --open", False),
                                           ("trawlix-cli --open, no validators file", True)):
                def prepare(drop=drop_validators):
                    if drop and os.path.exists(tlx + ".validators"):
                        os.remove(tlx + ".validators")

                cmd, clock = faked(trawlix(cli, ini, out, args.workers,
                                           ["--open", tlx, "--save", tlx]))
                rows.append((mode, label) + median_run(cmd, out, nginx, args.reps, prepare))
            if wget2_binary:
                out2 = tempfile.mkdtemp(prefix=f"wget2-{mode}-", dir=work)
                # Under faketime the times of wget2's files move with the fake clock, so its
                # If-Modified-Since would never be the server's date: it runs on the real one.
                cmd = wget2(wget2_binary, url, out2, args.workers, ["-N"])
                timed(cmd, os.path.join(out2, "first.log"))
                rows.append((mode, "wget2 -N") + median_run(cmd, out2, nginx, args.reps))
        finally:
            nginx.stop()
    print(f"\nUpdate of the unchanged site ({clock}), nginx default configuration but "
          "if_modified_since as given:\n")
    print("| if_modified_since | copier | exit | seconds (median) | answers | 304 | bytes re-sent | "
          "of the site |")
    print("|---|---|---|---|---|---|---|---|")
    for mode, label, code, seconds, answers, not_modified, sent in rows:
        print(f"| {mode} | {label} | {code} | {seconds:.2f} | {answers} | {not_modified} | "
              f"{sent} | {100.0 * sent / total:.2f}% |")

    nginx = ConfiguredNginx(site_root, work, "exact", gzip=True)
    url = f"http://127.0.0.1:{nginx.port}/index.html"
    gz_rows = []
    try:
        for compression in (1, 0):
            ini_c = os.path.join(work, f"trawlix-c{compression}.ini")
            with open(ini_c, "w") as f:
                f.write(f"[Setup]\nMaxElements=0\nCompression={compression}\n")
            out = tempfile.mkdtemp(prefix=f"trawlix-gzip-{compression}-", dir=work)
            mark = nginx.mark()
            code, seconds = timed(trawlix(cli, ini_c, out, args.workers, [url]),
                                  os.path.join(out, "copy.log"))
            answers, _, sent = nginx.since(mark)
            text = nginx.since(mark, text_only=True)[2]
            differ, missing = same_files(runner.host_folder(out) or out, site_root)
            gz_rows.append((compression, code, seconds, answers, sent, text, differ, missing))
    finally:
        nginx.stop()
    print("\nFirst copy from nginx with gzip on (HTML and CSS):\n")
    print("| Compression | exit | seconds | answers | bytes sent | of them HTML and CSS | "
          "files differing | files missing |")
    print("|---|---|---|---|---|---|---|---|")
    for compression, code, seconds, answers, sent, text, differ, missing in gz_rows:
        print(f"| {compression} | {code} | {seconds:.2f} | {answers} | {sent} | {text} | "
              f"{differ} | {missing} |")
    if len(gz_rows) == 2 and gz_rows[1][4] and gz_rows[1][5]:
        print(f"\ncompressed / identity bytes: {gz_rows[0][4] / gz_rows[1][4]:.3f} in all, "
              f"{gz_rows[0][5] / gz_rows[1][5]:.3f} for HTML and CSS")
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
