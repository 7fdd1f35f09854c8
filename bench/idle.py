#!/usr/bin/env python3
"""CPU that a movie costs while nothing moves: vorn in front, behind another window and
minimised, or the same engine and movie in Debian's Chromium. Run on a display of its own.

  idle.py vorn BIN_DIR MOVIE       vorn playing MOVIE (the probe, or "blank": a movie that
                                   draws nothing), installed in a folder of its own
  idle.py chromium BIN_DIR MOVIE   Chromium headless with the engine page of startup.py

Writes one JSON object to --out (else stdout): per mode, the CPU of the whole process tree
in percent of one core (median of --runs samples of --seconds each) and the busiest threads,
or {"error": ...}. --env NAME=VALUE sets vorn's environment (VORN_ENGINE_DIR=... compares
engine pages); --front-only measures vorn in front only.
"""

import argparse
import collections
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import startup
from processes import process_tree

HZ = os.sysconf("SC_CLK_TCK")
# Time for the engine to load and the movie's start-up to end before anything is counted.
SETTLE_S = 6
START_TIMEOUT_S = 60


class IdleError(Exception):
    pass


def blank_movie(path):
    """Writes a movie of the probe's stage size and frame rate that draws nothing: a background
    colour and one frame."""

    def tag(code, body=b""):
        return struct.pack("<H", code << 6 | len(body)) + body

    def rect_twips(width, height):
        bits, values = 16, (0, width * 20, 0, height * 20)
        packed = bits
        for v in values:
            packed = packed << bits | v
        total = 5 + 4 * bits
        packed <<= (8 - total % 8) % 8
        return packed.to_bytes((total + 7) // 8, "big")

    body = (rect_twips(1366, 768) + struct.pack("<HH", 30 << 8, 1) +
            tag(69, struct.pack("<I", 0)) +  # FileAttributes: nothing special
            tag(9, bytes((0x33, 0x66, 0x99))) +  # SetBackgroundColor
            tag(1) + tag(0))  # ShowFrame, End
    Path(path).write_bytes(b"FWS" + bytes((10,)) + struct.pack("<I", 8 + len(body)) + body)


def thread_ticks(pids):
    """CPU ticks so far per (pid, tid), with the process and thread names."""
    ticks = {}
    for pid in pids:
        try:
            process = Path("/proc/%d/comm" % pid).read_text().strip()
            tids = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for tid in tids:
            try:
                stat = Path("/proc/%d/task/%s/stat" % (pid, tid)).read_text()
            except OSError:
                continue
            fields = stat[stat.rindex(")") + 2:].split()
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            ticks[(pid, tid)] = (process + "/" + name, int(fields[11]) + int(fields[12]))
    return ticks


def sample(root, seconds):
    """CPU of the process tree of `root` over `seconds`, in percent of one core, in all and
    per thread name."""
    before = thread_ticks(process_tree(root))
    started = time.monotonic()
    time.sleep(seconds)
    after = thread_ticks(process_tree(root))
    elapsed = time.monotonic() - started
    per_name = collections.Counter()
    for key, (name, ticks) in after.items():
        per_name[name] += ticks - (before[key][1] if key in before else 0)
    scale = 100.0 / HZ / elapsed
    return sum(per_name.values()) * scale, {n: v * scale for n, v in per_name.items() if v}


def measure(root, runs, seconds):
    totals, threads = [], collections.defaultdict(list)
    for _ in range(runs):
        total, per_name = sample(root, seconds)
        totals.append(total)
        for name, value in per_name.items():
            threads[name].append(value)
    busiest = sorted(((sum(v) / runs, n) for n, v in threads.items()), reverse=True)[:10]
    return {"cpuPercent": round(statistics.median(totals), 1),
            "runs": [round(t, 1) for t in totals],
            "threads": {n: round(v, 1) for v, n in busiest if v >= 0.1}}


def run_tool(*command):
    return subprocess.run(command, capture_output=True, text=True, check=False).stdout


def windows_of(pid):
    return run_tool("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split()


def vorn_modes(bin_dir, movie, work, runs, seconds, env_extra, front_only):
    install = Path(tempfile.mkdtemp(prefix="vorn-", dir=work))
    shutil.copy(bin_dir / "vorn", install / "vorn")
    os.symlink(bin_dir / "engine", install / "engine")
    shutil.copy(movie, install / "data")
    trace = install / "trace"
    env = dict(os.environ, HOME=str(install), XDG_DATA_HOME=str(install / "share"),
               VORN_TRACE=str(trace), **env_extra)
    log = open(work / "vorn-idle.log", "ab")
    proc = subprocess.Popen([str(install / "vorn")], env=env, stdout=log, stderr=log,
                            start_new_session=True)
    cover = None
    try:
        deadline = time.monotonic() + START_TIMEOUT_S
        while not windows_of(proc.pid):
            if proc.poll() is not None or time.monotonic() > deadline:
                raise IdleError("vorn showed no window; see %s" % (work / "vorn-idle.log"))
            time.sleep(0.2)
        window = windows_of(proc.pid)[0]
        # The probe says when its start-up calls are done; a movie that calls nothing gets
        # about the time the probe needs.
        shown = time.monotonic()
        while time.monotonic() - shown < 8 and not (
                trace.exists() and "setWidth" in trace.read_text(errors="replace")):
            time.sleep(0.2)
        time.sleep(SETTLE_S)
        results = {"front": measure(proc.pid, runs, seconds)}
        if front_only:
            return results

        # Another application's window over the whole screen takes the focus: the game is
        # told to pause and is no longer seen.
        cover = subprocess.Popen(["xmessage", "-geometry", "4000x3000+0+0", "cover"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(SETTLE_S)
        results["behind"] = measure(proc.pid, runs, seconds)
        cover.terminate()
        cover.wait()
        cover = None
        run_tool("xdotool", "windowactivate", "--sync", window)
        time.sleep(SETTLE_S)

        run_tool("xdotool", "windowminimize", "--sync", window)
        time.sleep(SETTLE_S)
        results["minimised"] = measure(proc.pid, runs, seconds)
        return results
    finally:
        if cover:
            cover.terminate()
        startup.stop(proc)
        log.close()


def chromium_front(bin_dir, movie, work, runs, seconds):
    # The page server serves the engine and the "data" of a folder like vorn's.
    served = Path(tempfile.mkdtemp(prefix="served-", dir=work))
    shutil.copy(movie, served / "data")
    os.symlink(bin_dir / "engine", served / "engine")
    server = startup.PageServer(served)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = Path(tempfile.mkdtemp(prefix="chromium-", dir=work))
    log = open(work / "chromium-idle.log", "ab")
    proc = subprocess.Popen(startup.chromium_command(server.url(), profile, webgl=False),
                            stdout=log, stderr=log, start_new_session=True)
    try:
        time.sleep(8 + SETTLE_S)
        if proc.poll() is not None:
            raise IdleError("chromium ended early; see %s" % (work / "chromium-idle.log"))
        return {"front": measure(proc.pid, runs, seconds)}
    finally:
        startup.stop(proc)
        server.shutdown()
        server.server_close()
        log.close()


def main():
    parser = argparse.ArgumentParser(usage=__doc__.strip())
    parser.add_argument("target", choices=["vorn", "chromium"])
    parser.add_argument("bin_dir", type=Path)
    parser.add_argument("movie", help='a movie file, or "blank"')
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--work", type=Path, required=True, help="folder for logs")
    parser.add_argument("--out", type=Path, help="file for the result")
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for vorn")
    parser.add_argument("--front-only", action="store_true", help="vorn in front only")
    args = parser.parse_args()

    args.bin_dir = args.bin_dir.resolve()
    movie = args.movie
    if movie == "blank":
        movie = args.work / "blank.swf"
        blank_movie(movie)
    try:
        if args.target == "vorn":
            env = dict(e.split("=", 1) for e in args.env)
            result = vorn_modes(args.bin_dir, movie, args.work, args.runs, args.seconds, env,
                                args.front_only)
        else:
            result = chromium_front(args.bin_dir, movie, args.work, args.runs, args.seconds)
    except (IdleError, OSError) as e:
        result = {"error": str(e)}
    text = json.dumps(result) + "\n"
    if args.out:
        args.out.write_text(text, encoding="utf-8")
    else:
        sys.stdout.write(text)
    return 1 if "error" in result else 0


if __name__ == "__main__":
    sys.exit(main())
