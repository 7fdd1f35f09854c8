#!/usr/bin/env python3
"""Time from a process start to the movie's first ExternalInterface call, and the memory of all
the processes at that moment.

  startup.py vorn BIN_DIR       the real program, which plays the `data` beside it
  startup.py chromium BIN_DIR   Debian's Chromium with the same engine files and movie
                                (--no-webgl: without WebGL, so the engine draws as in vorn)

Writes one JSON object, {"runsMs": [...], "medianMs": m, "runsPssMb": [...], "medianPssMb": p}
or {"error": "..."}, to --out (a file keeps it apart from whatever the browser prints), else to
stdout.
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from processes import pss_mb

HERE = Path(__file__).resolve().parent
TIMEOUT_S = 60
POLL_S = 0.001


class StartupError(Exception):
    pass


def stop(proc):
    """Ends the process group we started for one run, browser helpers included."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=5)
    except ProcessLookupError:
        return
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def first_call_in(trace):
    try:
        with open(trace, encoding="utf-8", errors="replace") as f:
            return any(line.startswith("< ") for line in f)
    except FileNotFoundError:
        return False


def vorn_once(bin_dir, work):
    trace = work / ("trace-%d" % time.monotonic_ns())
    env = dict(os.environ, VORN_TRACE=str(trace))
    log = open(work / "vorn-program.log", "ab")
    started = time.monotonic()
    proc = subprocess.Popen([str(bin_dir / "vorn")], env=env, stdout=log, stderr=log,
                            start_new_session=True)
    try:
        # The trace is written line by line as calls cross, so polling it sees the first
        # movie call within a millisecond of it.
        while time.monotonic() - started < TIMEOUT_S:
            if first_call_in(trace):
                return (time.monotonic() - started) * 1000, pss_mb(proc.pid)
            if proc.poll() is not None:
                raise StartupError("vorn exited with %d before the movie called; see %s"
                                   % (proc.returncode, work / "vorn-program.log"))
            time.sleep(POLL_S)
        raise StartupError("no movie call in the trace within %d s" % TIMEOUT_S)
    finally:
        stop(proc)
        log.close()


class PageServer(http.server.ThreadingHTTPServer):
    """Serves the bench page, the engine files and the movie; hears the page's report of the
    movie's first call, which ends the timing on this side of the process boundary, as the
    trace line does for vorn."""

    TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"}

    def __init__(self, bin_dir):
        self.files = {"/": HERE / "chromium_page.html", "/movie/data": bin_dir / "data"}
        for f in (bin_dir / "engine" / "ruffle").iterdir():
            self.files["/ruffle/" + f.name] = f
        self.first_call = threading.Event()
        self.first_call_at = 0.0
        super().__init__(("127.0.0.1", 0), PageHandler)

    def url(self):
        return "http://127.0.0.1:%d/" % self.server_address[1]


class PageHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = self.server.files.get(self.path.split("?")[0])
        if path is None:
            self.send_error(404)
            return
        body = path.read_bytes()
        self.send_response(200)
        self.send_header("Content-Type",
                         self.server.TYPES.get(path.suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        if self.path.startswith("/first-call"):
            if not self.server.first_call.is_set():
                self.server.first_call_at = time.monotonic()
                self.server.first_call.set()
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def chromium_command(url, profile, webgl):
    command = ["chromium", "--disable-gpu", "--autoplay-policy=no-user-gesture-required",
               "--user-data-dir=" + str(profile), "--window-size=1366,768", "--no-first-run",
               "--no-default-browser-check", "--enable-logging=stderr", "--v=0"]
    if not webgl:
        # Without WebGL the engine falls back to its canvas renderer, as it does in vorn's
        # web view, so both start the same engine the same way.
        command.append("--disable-3d-apis")
    if os.environ.get("CHROMIUM_HEADED") != "1":
        command.append("--headless=new")
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses to start as root with it
    return command + [url]


def chromium_once(bin_dir, work, webgl=True):
    server = PageServer(bin_dir)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # A fresh profile each run: a warm code cache would skip compiling the engine, which vorn's
    # off-the-record profile never skips.
    profile = Path(tempfile.mkdtemp(prefix="chromium-", dir=work))
    log_path = work / "chromium-browser.log"
    log = open(log_path, "ab")
    started = time.monotonic()
    proc = subprocess.Popen(chromium_command(server.url(), profile, webgl), stdout=log, stderr=log,
                            start_new_session=True)
    try:
        while not server.first_call.wait(0.05):
            if proc.poll() is not None:
                raise StartupError("chromium exited with %d before the movie called; see %s"
                                   % (proc.returncode, log_path))
            if time.monotonic() - started > TIMEOUT_S:
                raise StartupError("no movie call within %d s; see %s" % (TIMEOUT_S, log_path))
        return (server.first_call_at - started) * 1000, pss_mb(proc.pid)
    finally:
        stop(proc)
        server.shutdown()
        server.server_close()
        log.close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target", choices=["vorn", "chromium"])
    parser.add_argument("bin_dir", type=Path)
    parser.add_argument("--no-webgl", action="store_true", help="chromium without WebGL")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", type=Path, required=True, help="folder for traces and logs")
    parser.add_argument("--out", type=Path, help="file for the result")
    args = parser.parse_args()

    def put(result):
        text = json.dumps(result) + "\n"
        if args.out:
            args.out.write_text(text, encoding="utf-8")
        else:
            sys.stdout.write(text)

    if args.target == "vorn":
        once = vorn_once
    else:
        once = functools.partial(chromium_once, webgl=not args.no_webgl)
    try:
        # One run that is not counted: binaries and engine files come from disk only once.
        once(args.bin_dir, args.work)
        runs = [once(args.bin_dir, args.work) for _ in range(args.runs)]
    except (StartupError, OSError) as e:
        put({"error": str(e)})
        return 1
    times = [ms for ms, _ in runs]
    memory = [mb for _, mb in runs]
    put({"runsMs": times, "medianMs": statistics.median(times), "runsPssMb": memory,
         "medianPssMb": statistics.median(memory)})
    return 0


if __name__ == "__main__":
    sys.exit(main())
