#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Anonymous read-only FTP server on 127.0.0.1 for the tests.

Prints the port it bound on the first line of stdout, appends every command line it receives to
the log file, and exits when its standard input closes, so that a test process that dies never
leaves it behind. Hostile modes model servers that never finish: files of one name sent a byte
at a time, a directory that contains itself, a listing with a 1 MB line and many entries.
"""

import argparse
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer, ThreadedFTPServer


class HalfFile:
    """Reads as the first half of a file: the transfer of a "*.cut" file ends early, yet
    ends as if it were complete, while SIZE still names the whole length."""

    def __init__(self, f):
        self._file = f
        self._left = os.fstat(f.fileno()).st_size // 2
        self.name = f.name

    @property
    def closed(self):
        return self._file.closed

    def read(self, size=-1):
        if size < 0 or size > self._left:
            size = self._left
        data = self._file.read(size)
        self._left -= len(data)
        return data

    def seek(self, *args):
        return self._file.seek(*args)

    def tell(self):
        return self._file.tell()

    def close(self):
        self._file.close()


class CuttingFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        return HalfFile(f) if filename.endswith(".cut") else f


class DosListingFS(CuttingFS):
    """LIST answers in the MS-DOS style of Windows servers instead of the ls style."""

    def format_list(self, basedir, listing, ignore_err=True):
        timefunc = time.gmtime if self.cmd_channel.use_gmt_times else time.localtime
        for basename in listing:
            path = os.path.join(basedir, basename)
            try:
                st = self.stat(path)
            except OSError:
                if ignore_err:
                    continue
                raise
            stamp = time.strftime("%m-%d-%y  %I:%M%p", timefunc(st.st_mtime))
            if self.isdir(path):
                line = "%s       <DIR>          %s\r\n" % (stamp, basename)
            else:
                line = "%s %20d %s\r\n" % (stamp, st.st_size, basename)
            yield line.encode("utf8", self.cmd_channel.unicode_errors)


class SlowFile:
    """A file read one byte after each pause."""

    def __init__(self, file, interval):
        self._file = file
        self._interval = interval
        self.name = file.name
        self.closed = False

    def read(self, size=-1):
        time.sleep(self._interval)
        return self._file.read(1)

    def seek(self, *args):
        return self._file.seek(*args)

    def fileno(self):
        return self._file.fileno()

    def close(self):
        self.closed = True
        self._file.close()


def hostile_fs(base, args):
    class HostileFS(base):
        def ftp2fs(self, ftppath):
            # /loop/loop/loop/x is /loop/x: the directory contains itself without end.
            if args.loop:
                kept = []
                for part in self.ftpnorm(ftppath).split("/"):
                    if not (part == args.loop and kept and kept[-1] == args.loop):
                        kept.append(part)
                ftppath = "/".join(kept) or "/"
            return super().ftp2fs(ftppath)

        def open(self, filename, mode):
            file = super().open(filename, mode)
            if args.slow and os.path.basename(filename) == args.slow:
                return SlowFile(file, args.slow_interval)
            return file

        def format_list(self, basedir, listing, ignore_err=True):
            fake = args.fake and os.path.basename(os.path.normpath(basedir)) == args.fake
            if fake:
                yield b"-rw-r--r--   1 owner group 3 Dec 18 15:55 " + b"n" * (1 << 20) + b"\r\n"
            yield from super().format_list(basedir, listing, ignore_err)
            if fake:
                for i in range(args.fake_entries):
                    yield b"-rw-r--r--   1 owner group 10 Dec 18 15:55 f%06d.zip\r\n" % i

    return HostileFS


def make_handler(log_path, dos, args):
    log = open(log_path, "a", encoding="utf8", buffering=1)

    class LoggingHandler(FTPHandler):
        slow_reply = False

        def pre_process_command(self, line, cmd, arg):
            log.write(line + "\n")
            log.flush()
            self.slow_reply = bool(args.slow_reply and arg and arg.endswith(args.slow_reply))
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, logfun=None):
            if not self.slow_reply:
                return super().respond(resp)
            # The reply a byte at a time, holding this connection's thread; the client
            # gives up and closes long before it ends.
            try:
                for byte in (resp + "\r\n").encode("utf8"):
                    time.sleep(args.slow_interval)
                    self.socket.send(bytes([byte]))
            except OSError:
                pass
            self.close()

        def ftp_SYST(self, line):
            if dos:
                self.respond("215 Windows_NT")
            else:
                super().ftp_SYST(line)

    base = DosListingFS if dos else CuttingFS
    if args.slow or args.slow_reply or args.loop or args.fake:
        LoggingHandler.abstracted_fs = hostile_fs(base, args)
        # sendfile would pass the slow file by.
        LoggingHandler.use_sendfile = False
    else:
        LoggingHandler.abstracted_fs = base
    return LoggingHandler


def exit_when_stdin_closes():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--listing", choices=["unix", "dos"], default="unix")
    parser.add_argument("--slow", help="files of this name are sent one byte at a time")
    parser.add_argument("--slow-reply", help="replies about paths ending so come a byte at a time")
    parser.add_argument("--slow-interval", type=float, default=0.5)
    parser.add_argument("--loop", help="a directory of this name contains itself")
    parser.add_argument("--fake", help="listings of directories of this name get a 1 MB line")
    parser.add_argument("--fake-entries", type=int, default=0, help="... and this many entries")
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    logging.getLogger("pyftpdlib").setLevel(logging.WARNING)

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(os.path.abspath(args.root), perm="elr")
    handler = make_handler(args.log, args.listing == "dos", args)
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    # Passive data sockets bind to the control connection's local address, 127.0.0.1.
    handler.passive_ports = None
    handler.permit_foreign_addresses = False

    # A slow file holds the thread that sends it; the other connections go on in theirs.
    server_class = ThreadedFTPServer if args.slow or args.slow_reply else FTPServer
    server = server_class(("127.0.0.1", 0), handler)
    server.max_cons = 256
    print(server.address[1], flush=True)
    threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
