#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Copies one synthetic site with trawlix-cli and the peer copiers and compares them.

Two scenarios, each against a server of its own on 127.0.0.1:
  latency  the site behind delayserver.py, which waits D ms before every answer (a distant site);
  static   the site from nginx with bench/nginx.conf.in (a near, fast site).
In each, the tools run one after another in an order that rotates with every repetition, each
into an empty folder of its own. For every run the runner takes the wall time, the CPU time
(user + system of the child, from wait4) and the peak memory (maxrss), counts the requests the
server answered, and checks the copy against the generated list of files. It prints medians,
the ratios of Trawlix to each peer, and the targets, as a Markdown table.
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import http.client

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import delayserver  # noqa: E402
import sitegen  # noqa: E402

INDEX_NAME = re.compile(r"^index_\d+\.html$")


# ---------------------------------------------------------------------------------------------
# Servers


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until_serving(port, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
            conn.request("GET", "/__bench/ready")
            conn.getresponse().read()
            conn.close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"no server answered on port {port}")


class DelayServer:
    def __init__(self, root, delay_ms):
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "delayserver.py"), "--root", root, "--port", "0",
             "--delay", str(delay_ms), "--print-port"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = int(self.proc.stdout.readline())
        wait_until_serving(self.port)

    def requests(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        conn.request("GET", "/__bench/count")
        count = int(conn.getresponse().read())
        conn.close()
        return count

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)


class Nginx:
    def __init__(self, root, work):
        self.prefix = tempfile.mkdtemp(prefix="nginx-", dir=work)
        os.chmod(self.prefix, 0o755)
        last_error = ""
        for _ in range(5):
            self.port = free_port()
            with open(os.path.join(HERE, "nginx.conf.in")) as f:
                conf = f.read()
            conf = (conf.replace("@PREFIX@", self.prefix).replace("@ROOT@", root)
                    .replace("@PORT@", str(self.port)))
            self.conf = os.path.join(self.prefix, "nginx.conf")
            with open(self.conf, "w") as f:
                f.write(conf)
            self.log = os.path.join(self.prefix, "access.log")
            self.proc = subprocess.Popen(
                [nginx_binary(), "-p", self.prefix, "-e", os.path.join(self.prefix, "error.log"),
                 "-c", self.conf], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            try:
                wait_until_serving(self.port, timeout=5)
                return
            except RuntimeError:
                self.proc.kill()
                last_error = self.proc.communicate()[1]
        raise RuntimeError("nginx did not start: " + last_error)

    def requests(self):
        with open(self.log, "rb") as f:
            return sum(1 for line in f if b"/__bench/" not in line)

    def stop(self):
        self.proc.send_signal(signal.SIGQUIT)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def nginx_binary():
    return shutil.which("nginx") or "/usr/sbin/nginx"


# ---------------------------------------------------------------------------------------------
# Copiers


class Tool:
    def __init__(self, name, binary):
        self.name = name
        self.binary = binary

    def command(self, url, out, workers, work):
        raise NotImplementedError


class Trawlix(Tool):
    def command(self, url, out, workers, work):
        # A private settings file: every setting not given here keeps its default, except the
        # guard that stops a list at 10^6 elements, which would cut the largest sites short.
        ini = os.path.join(work, "trawlix-bench.ini")
        with open(ini, "w") as f:
            f.write("[Setup]\nMaxElements=0\n")
        return [self.binary, "--settings", ini, "--folder", out + "/", "--threads", str(workers),
                "--area", "1", "--types", "2", "--quiet", url]


class Wget2(Tool):
    def command(self, url, out, workers, work):
        return [self.binary, "--no-config", "--quiet", "--recursive", "--level=inf",
                f"--max-threads={workers}", "--robots=off", "--directory-prefix", out, url]


class Httrack(Tool):
    def command(self, url, out, workers, work):
        # Its connection-rate and transfer-rate limiters stall for a second at any finite
        # value on a loopback link; 0 turns them off, -%! lifts the built-in caps.
        return [self.binary, url, "-O", out, "-q", f"-c{workers}", "-%c0", "-A0", "-%!",
                "-r99999", "-#L100000000", "-s0", "-I0", "-o0"]


class Curl(Tool):
    """The floor: curl fetches every file of the manifest in parallel, told every address, so it
    neither parses a page nor searches a list. Its files go where a copier's would."""

    manifest = []

    def command(self, url, out, workers, work):
        base = url.rsplit("/", 1)[0] + "/"
        host = base.split("//", 1)[1].rstrip("/")
        config = os.path.join(work, "curl-bench.cfg")
        with open(config, "w") as f:
            for path in self.manifest:
                f.write(f'url = "{base}{path}"\noutput = "{out}/{host}/{path}"\n')
        return [self.binary, "--silent", "--parallel", "--parallel-max", str(workers),
                "--create-dirs", "--config", config]


def find_tools(names, cli):
    tools, missing = [], []
    for name in names:
        if name == "trawlix":
            if os.access(cli, os.X_OK):
                tools.append(Trawlix(name, cli))
            else:
                missing.append(f"trawlix ({cli} not built)")
        else:
            binary = shutil.which(name)
            if binary:
                tools.append({"wget2": Wget2, "httrack": Httrack, "curl": Curl}[name](name,
                                                                                     binary))
            else:
                missing.append(f"{name} (not installed)")
    return tools, missing


def gnu_time():
    path = shutil.which("time") or "/usr/bin/time"
    return path if os.access(path, os.X_OK) else None


def run_measured(cmd, cwd, log_path, timeout):
    """Runs cmd and returns (exit code, wall seconds, cpu seconds, peak KB, timed out).

    Wall and CPU time come from wait4 on the child. The peak memory is taken by GNU time when it
    is installed: a child forked from this Python process would otherwise report Python's own
    resident size as its floor, since Linux carries the high-water mark across exec."""
    rss_path = log_path + ".rss"
    timer_cmd = [gnu_time(), "-f", "%M", "-o", rss_path] if gnu_time() else []
    with open(log_path, "wb") as log:
        start = time.perf_counter()
        proc = subprocess.Popen(timer_cmd + cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=log, start_new_session=True)
        timed_out = threading.Event()

        def kill():
            timed_out.set()
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

        timer = threading.Timer(timeout, kill)
        timer.start()
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        timer.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    peak = usage.ru_maxrss
    if timer_cmd:
        try:
            with open(rss_path) as f:
                peak = int(f.read().split()[-1])
        except (OSError, ValueError, IndexError):
            pass
    return proc.returncode, wall, cpu, peak, timed_out.is_set()


# ---------------------------------------------------------------------------------------------
# Checking a copy


def host_folder(out):
    """The one folder a copier made for the server (named after 127.0.0.1 with or without port)."""
    if not os.path.isdir(out):
        return None
    hosts = [d for d in os.listdir(out)
             if d.startswith("127.0.0.1") and os.path.isdir(os.path.join(out, d))]
    return os.path.join(out, hosts[0]) if len(hosts) == 1 else None


def check_copy(out, manifest, site_root):
    """Compares the copied files with the generated ones.

    Trawlix names a directory's page index_N.html where the others write index.html; both count
    as that directory's index. Files other than pages must have their original size (pages may
    be rewritten by a copier that converts links)."""
    host = host_folder(out)
    found = {}
    raw = 0
    if host:
        for dirpath, _, files in os.walk(host):
            rel_dir = os.path.relpath(dirpath, host)
            for name in files:
                raw += 1
                key_name = "index.html" if INDEX_NAME.match(name) else name
                key = key_name if rel_dir == "." else f"{rel_dir}/{key_name}"
                found[key] = os.path.join(dirpath, name)
    expected = set(manifest)
    missing = sorted(expected - found.keys())
    extra = sorted(found.keys() - expected)
    wrong_size = []
    for path in expected & found.keys():
        if path.endswith(".html"):
            continue
        if os.path.getsize(found[path]) != os.path.getsize(os.path.join(site_root, path)):
            wrong_size.append(path)
    return {"files": raw, "missing": len(missing), "extra": len(extra),
            "wrong_size": len(wrong_size), "missing_sample": missing[:5],
            "extra_sample": extra[:5], "wrong_size_sample": sorted(wrong_size)[:5]}


# ---------------------------------------------------------------------------------------------
# Scenarios


def prepare_site(work, pages, links, seed):
    folder = os.path.join(work, f"site-{pages}-{links}-{seed}")
    manifest_path = os.path.join(folder, "manifest.txt")
    if not os.path.exists(manifest_path):
        shutil.rmtree(folder, ignore_errors=True)
        sitegen.generate(folder, pages, links, seed=seed)
    # nginx's workers run as an unprivileged user when it is started by root.
    for dirpath, dirnames, _ in os.walk(folder):
        os.chmod(dirpath, 0o755)
    os.chmod(work, 0o755)
    with open(manifest_path) as f:
        manifest = [line for line in f.read().splitlines() if line]
    return os.path.join(folder, "site"), manifest


def delay_server_check(root, workers, delay_ms, seconds=2.0):
    """Answers per second that `workers` keep-alive clients get from the delay server."""
    server = DelayServer(root, delay_ms)
    rate = delayserver.answer_rate(server.port, workers, seconds, "/index.html")
    server.stop()
    return rate


def run_scenario(name, server, tools, manifest, site_root, args, work, log):
    url = f"http://127.0.0.1:{server.port}/index.html"
    runs = {tool.name: [] for tool in tools}
    for rep in range(args.reps):
        order = tools[rep % len(tools):] + tools[:rep % len(tools)]
        for tool in order:
            out = os.path.join(work, "out", tool.name)
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            before = server.requests()
            load = os.getloadavg()[0]
            code, wall, cpu, rss, timed_out = run_measured(
                tool.command(url, out, args.workers, work), out,
                os.path.join(work, f"{name}-{tool.name}-{rep}.log"), args.timeout)
            requests = server.requests() - before
            check = check_copy(out, manifest, site_root)
            run = {"rep": rep, "exit": code, "wall": wall, "cpu": cpu, "rss_kb": rss,
                   "requests": requests, "timed_out": timed_out, "load_before": load, **check}
            runs[tool.name].append(run)
            log(f"  {name} rep {rep + 1}/{args.reps} {tool.name:8s} wall {wall:7.2f} s  "
                f"cpu {cpu:6.2f} s  rss {rss / 1024:6.1f} MB  requests {requests:6d}  "
                f"files {check['files']:6d}  missing {check['missing']}"
                + (f" {check['missing_sample']}" if check["missing"] else "")
                + (f"  extra {check['extra']} {check['extra_sample']}" if check["extra"] else "")
                + (f"  wrong size {check['wrong_size']}" if check["wrong_size"] else "")
                + (f"  exit {code}" if code else "") + ("  TIMED OUT" if timed_out else "")
                + f"  (load {load:.1f})")
            if not args.keep:
                shutil.rmtree(out, ignore_errors=True)
    return runs


def summarize(runs):
    summary = {}
    for tool, results in runs.items():
        summary[tool] = {
            "wall": statistics.median(r["wall"] for r in results),
            "cpu": statistics.median(r["cpu"] for r in results),
            "rss_kb": statistics.median(r["rss_kb"] for r in results),
            "requests": statistics.median(r["requests"] for r in results),
            "complete": all(r["missing"] == 0 and r["wrong_size"] == 0 and not r["timed_out"]
                            for r in results),
            "walls": [round(r["wall"], 3) for r in results],
        }
    return summary


def table(name, summary, files, extra_rows):
    lines = [f"#### {name}", "",
             "| tool | wall s (median) | CPU s | CPU µs/file | peak MB | requests | complete |"
             " Trawlix / peer, wall | CPU | memory |",
             "|---|---:|---:|---:|---:|---:|---|---:|---:|---:|"]
    ref = summary.get("trawlix")
    for tool, s in summary.items():
        ratios = ["", "", ""]
        if ref and tool != "trawlix":
            ratios = [f"{ref['wall'] / s['wall']:.2f}", f"{ref['cpu'] / s['cpu']:.2f}",
                      f"{ref['rss_kb'] / s['rss_kb']:.2f}"]
        lines.append(
            f"| {tool} | {s['wall']:.2f} | {s['cpu']:.2f} | {s['cpu'] / files * 1e6:.0f} | "
            f"{s['rss_kb'] / 1024:.1f} | {s['requests']:.0f} | "
            f"{'yes' if s['complete'] else 'NO'} | " + " | ".join(ratios) + " |")
    lines.append("")
    lines.append("Ratios are Trawlix's figure divided by the peer's (below 1: Trawlix uses less).")
    lines.extend(extra_rows)
    lines.append("")
    return "\n".join(lines)


def verdict(ok):
    return "met" if ok else "MISSED"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n", 2)[2])
    size = parser.add_mutually_exclusive_group()
    size.add_argument("--quick", action="store_true", help="1000 pages, 3 repetitions (default)")
    size.add_argument("--full", action="store_true", help="10000 pages, 3 repetitions: the targets")
    parser.add_argument("--scenario", default="latency,static",
                        help="comma-separated: latency, static (default both)")
    parser.add_argument("--pages", type=int, help="N, pages of the site")
    parser.add_argument("--links", type=int, default=10, help="F, links per page (10)")
    parser.add_argument("--delay", type=float, default=20.0, help="D, ms per answer (20)")
    parser.add_argument("--workers", type=int, default=10,
                        help="W: Trawlix workers, wget2 threads, httrack connections (10)")
    parser.add_argument("--reps", type=int, help="repetitions of each run (3)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--tools", default="trawlix,wget2,httrack")
    parser.add_argument("--cli", default=os.path.join(HERE, "..", "build-bench", "src", "cli",
                                                      "trawlix-cli"),
                        help="the trawlix-cli to run (default: build-bench/src/cli/trawlix-cli)")
    parser.add_argument("--work", help="folder for the site, copies and logs, kept afterwards "
                                       "(default: a temporary folder, removed at the end)")
    parser.add_argument("--timeout", type=float, default=1800.0, help="seconds per run")
    parser.add_argument("--keep", action="store_true", help="keep the last copy of each tool and the work folder")
    parser.add_argument("--json", help="write every run and the summary to this file")
    parser.add_argument("--markdown", help="write the tables to this file")
    args = parser.parse_args()

    args.pages = args.pages or (10000 if args.full else 1000)
    args.reps = args.reps or 3
    scenarios = [s.strip() for s in args.scenario.split(",") if s.strip()]
    for s in scenarios:
        if s not in ("latency", "static"):
            parser.error(f"unknown scenario {s}")
    own_work = not args.work
    work = args.work or tempfile.mkdtemp(prefix="trawlix-bench-")
    os.makedirs(work, exist_ok=True)
    work = os.path.abspath(work)

    def log(text):
        print(text, flush=True)

    tools, missing = find_tools([t.strip() for t in args.tools.split(",") if t.strip()],
                                os.path.abspath(args.cli))
    for m in missing:
        log(f"skipped: {m}")
    if not tools:
        log("no tool to run")
        return 1
    log(f"work folder {work}")
    site_root, manifest = prepare_site(work, args.pages, args.links, args.seed)
    Curl.manifest = manifest
    files = len(manifest)
    log(f"site: {args.pages} pages, {args.links} links each, {files} files in all")

    report = {"args": vars(args), "files": files, "scenarios": {}}
    tables = [f"Site: {args.pages} pages, {args.links} links each, {files} files; "
              f"{args.workers} workers; {args.reps} repetitions; medians.", ""]
    for name in scenarios:
        extra = []
        if name == "latency":
            rate = delay_server_check(site_root, args.workers, args.delay)
            ideal = args.workers * 1000.0 / args.delay if args.delay > 0 else float("inf")
            log(f"delay server: {rate:.0f} answers/s to {args.workers} clients "
                f"(the wait alone allows {ideal:.0f})")
            server = DelayServer(site_root, args.delay)
            title = f"Latency-bound: {args.delay:g} ms per answer, delayserver.py"
        else:
            server = Nginx(site_root, work)
            title = "Static: nginx on 127.0.0.1"
        try:
            runs = run_scenario(name, server, tools, manifest, site_root, args, work, log)
        finally:
            server.stop()
        summary = summarize(runs)
        trawlix = summary.get("trawlix")
        wget2 = summary.get("wget2")
        if name == "latency":
            bound = files * args.delay / 1000.0 / args.workers
            extra.append(f"Bound: {files} requests x {args.delay:g} ms / {args.workers} workers "
                         f"= {bound:.2f} s.")
            extra.append(f"Delay server check: {rate:.0f} answers/s to {args.workers} "
                         f"keep-alive clients (the wait alone allows {ideal:.0f}).")
            if trawlix:
                extra.append(f"Target: Trawlix wall <= 1.1 x bound: "
                             f"{trawlix['wall'] / bound:.2f} x, {verdict(trawlix['wall'] <= 1.1 * bound)}.")
            if trawlix and wget2:
                r = trawlix["wall"] / wget2["wall"]
                extra.append(f"Target: Trawlix wall <= 0.95 x wget2: {r:.2f} x, {verdict(r <= 0.95)}.")
        else:
            if trawlix and wget2:
                r = trawlix["wall"] / wget2["wall"]
                extra.append(f"Target: Trawlix wall <= 0.8 x wget2: {r:.2f} x, {verdict(r <= 0.8)}.")
                c = trawlix["cpu"] / wget2["cpu"]
                extra.append(f"Target: Trawlix CPU per page <= wget2's: {c:.2f} x, "
                             f"{verdict(c <= 1.0)}.")
        report["scenarios"][name] = {"runs": runs, "summary": summary}
        tables.append(table(title, summary, files, extra))

    text = "\n".join(tables)
    print()
    print(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text + "\n")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f, indent=1)
    if own_work and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
