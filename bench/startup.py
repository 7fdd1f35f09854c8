#!/usr/bin/env python3
"""Time from a process start to the movie's first ExternalInterface call, and the memory of all
the processes at that moment.

  startup.py vorn BIN_DIR       the real program, which plays the `data` beside it (the demo
                                game); --movie FILE: a copy of it that plays FILE instead (the
                                probe: BIN_DIR/movies/probe.swf). For vorn also the time to the
                                movie's first frame on screen, and the CPU the program takes
                                while the movie idles on its first screen.
  startup.py chromium BIN_DIR   Debian's Chromium with the same engine files and movie
                                (--no-webgl: without WebGL, so the engine draws as in vorn)

Writes one JSON object, {"runsMs": [...], "medianMs": m, "runsPssMb": [...], "medianPssMb": p}
(for vorn also "frameRunsMs", "frameMedianMs", "idleCpuPercent") or {"error": "..."}, to --out (a
file keeps it apart from whatever the browser prints), else to stdout.
"""

import argparse
import ctypes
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
IDLE_SETTLE_S = 5
IDLE_MEASURE_S = 5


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


class Screen:
    """Single pixels of the X display, read with libX11 through ctypes: cheap enough to poll
    every millisecond without slowing what is measured."""

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise StartupError("no X display to read the screen of")
        self.root = x.XDefaultRootWindow(self.display)

    def pixel(self, px, py):
        image = self.x.XGetImage(self.display, self.root, px, py, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        value = self.x.XGetPixel(image, 0, 0) & 0xFFFFFF
        self.x.XDestroyImage(image)
        return value


def window_centre(pid):
    """The centre of the visible window of process `pid`, in screen coordinates."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    if not ids:
        return None
    info = subprocess.run(["xdotool", "getwindowgeometry", ids[0]], capture_output=True,
                          text=True).stdout
    try:
        position = info.split("Position:")[1].split()[0].split(",")
        size = info.split("Geometry:")[1].split()[0].split("x")
        return (int(position[0]) + int(size[0]) // 2, int(position[1]) + int(size[1]) // 2)
    except (IndexError, ValueError):
        return None


def session_cpu_ticks(session):
    """CPU time, in clock ticks, of every process in `session` (vorn and its engine processes)."""
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == session:
            total += int(fields[11]) + int(fields[12])  # utime, stime
    return total


def install(bin_dir, work, movie):
    """A folder of its own with vorn, its engine and `movie` as data, as a game is installed.
    The program finds its folder through its own path, so it is copied, not linked."""
    folder = work / ("install-" + movie.stem)
    if not folder.exists():
        folder.mkdir()
        shutil.copy2(bin_dir / "vorn", folder / "vorn")
        (folder / "engine").symlink_to((bin_dir / "engine").resolve())
        shutil.copy2(movie, folder / "data")
    return folder


def vorn_once(bin_dir, work, idle=False):
    """One start of vorn in a home of its own: (ms to the first movie call, MB of all its
    processes then, ms to the first frame on screen, CPU percent of one CPU while idle or
    None)."""
    trace = work / ("trace-%d" % time.monotonic_ns())
    home = work / ("home-%d" % time.monotonic_ns())
    home.mkdir()
    env = dict(os.environ, VORN_TRACE=str(trace), HOME=str(home),
               XDG_DATA_HOME=str(home / "share"))
    log = open(work / "vorn-program.log", "ab")
    screen = Screen()
    started = time.monotonic()
    proc = subprocess.Popen([str(bin_dir / "vorn")], env=env, stdout=log, stderr=log,
                            start_new_session=True)
    try:
        # The trace is written line by line as calls cross, so polling it sees the first
        # movie call within a millisecond of it. The first frame is the first picture in the
        # window's middle that is none of what shows before it: the window as it appeared, the
        # web view's white before the page, the engine page's black. A movie need not call
        # the host in its first frame.
        first_call = memory = first_frame = centre = before = None
        next_search = 0
        while first_call is None or first_frame is None:
            now = time.monotonic()
            if first_call is None and first_call_in(trace):
                first_call = (now - started) * 1000
                memory = pss_mb(proc.pid)
            if centre is None and now >= next_search:
                centre = window_centre(proc.pid)
                next_search = now + 0.05
                if centre is not None:
                    before = screen.pixel(*centre)
            elif centre is not None and first_frame is None:
                if screen.pixel(*centre) not in (None, 0x000000, 0xFFFFFF, before):
                    first_frame = (time.monotonic() - started) * 1000
            if proc.poll() is not None:
                raise StartupError("vorn exited with %d before the movie showed; see %s"
                                   % (proc.returncode, work / "vorn-program.log"))
            if now - started > TIMEOUT_S:
                raise StartupError("no movie call and frame within %d s" % TIMEOUT_S)
            time.sleep(POLL_S)
        idle_cpu = None
        if idle:
            time.sleep(IDLE_SETTLE_S)
            ticks = session_cpu_ticks(proc.pid)
            measured = time.monotonic()
            time.sleep(IDLE_MEASURE_S)
            ticks = session_cpu_ticks(proc.pid) - ticks
            idle_cpu = 100.0 * ticks / os.sysconf("SC_CLK_TCK") / (time.monotonic() - measured)
        return first_call, memory, first_frame, idle_cpu
    finally:
        stop(proc)
        log.close()


def vorn_series(bin_dir, work, runs):
    # One run that is not counted: binaries and engine files come from disk only once.
    vorn_once(bin_dir, work)
    results = [vorn_once(bin_dir, work) for _ in range(runs)]
    idle = vorn_once(bin_dir, work, idle=True)[3]
    calls = [r[0] for r in results]
    memory = [r[1] for r in results]
    frames = [r[2] for r in results]
    return {"runsMs": calls, "medianMs": statistics.median(calls), "runsPssMb": memory,
            "medianPssMb": statistics.median(memory), "frameRunsMs": frames,
            "frameMedianMs": statistics.median(frames), "idleCpuPercent": idle}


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
    parser.add_argument("--movie", type=Path, help="vorn: play this movie instead of bin's data")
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

    try:
        if args.target == "vorn":
            bin_dir = args.bin_dir
            if args.movie:
                bin_dir = install(args.bin_dir, args.work, args.movie)
            put(vorn_series(bin_dir, args.work, args.runs))
            return 0
        once = functools.partial(chromium_once, webgl=not args.no_webgl)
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
