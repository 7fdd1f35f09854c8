#!/usr/bin/env python3
"""Prints the figures of flash_bench, startup.py and idle.py as one table, the busiest threads
of each idle measurement, then the checks against the targets.

  report.py FLASH_JSON VORN_JSON CHROMIUM_JSON CHROMIUM_CANVAS_JSON [--probe VORN_PROBE_JSON]
            [--idle MOVIE VORN_IDLE_JSON CHROMIUM_IDLE_JSON]... [--cpus N] [--busy PERCENT]

A file that holds {"error": ...} or {"skipped": ...} shows as a row with that note.
"""

import argparse
import json

from startup import IDLE_MEASURE_S, IDLE_SETTLE_S


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        return {"error": "no result (%s)" % e}


def problem(result):
    return result.get("error") or result.get("skipped")


def number(value, digits=0):
    return "%.*f" % (digits, value) if value is not None else "-"


def main():
    parser = argparse.ArgumentParser(usage=__doc__.strip())
    for name in ("flash", "vorn", "chromium", "canvas"):
        parser.add_argument(name)
    parser.add_argument("--probe", help="startup.py's figures of vorn with the probe movie")
    parser.add_argument("--idle", nargs=3, action="append", default=[],
                        metavar=("MOVIE", "VORN_JSON", "CHROMIUM_JSON"),
                        help="idle.py figures of vorn and of Chromium for one movie")
    parser.add_argument("--cpus", type=int)
    parser.add_argument("--busy", type=int, help="CPU busy %% before the measurements, highest")
    args = parser.parse_args()
    flash, vorn = load(args.flash), load(args.vorn)
    chromium, canvas = load(args.chromium), load(args.canvas)
    rows = []  # (number, what, median, p99, unit, note)

    def add(n, what, median=None, p99=None, unit="", note="", digits=0):
        rows.append((n, what, number(median, digits), number(p99, digits), unit, note))

    if problem(flash):
        add("1-3,5,6", "flash_bench", note=problem(flash))
    else:
        calls = flash["calls"]
        rt, bare, page = flash["roundTripUs"], flash["bareRunJavaScriptUs"], flash["inPageUs"]
        add(1, "host -> movie -> host round trip (callFunction)", rt["median"], rt["p99"], "us",
            "%d sequential probeReturn calls" % calls)
        add(2, "throughput, calls issued at once", flash["throughputCallsPerS"], None,
            "calls/s", "%d calls; median of %d runs, %s..%s" % (
                calls, flash["throughputRuns"], *(number(v) for v in flash["throughputRange"])))
        add(3, "movie -> host call, as the movie times it", flash["movieCallUs"], None, "us",
            "%d calls to a no-op handler; median of %d runs, %s..%s" % (
                calls, flash["movieCallRuns"],
                *(number(v, 1) for v in flash["movieCallRange"])), digits=1)
        add("3b", "  bare prompt hop, as the page times it", flash["barePromptUs"], None, "us",
            "%d prompts the host answers with nothing; median of %d runs, %s..%s" % (
                calls, flash["movieCallRuns"],
                *(number(v, 1) for v in flash["barePromptRange"])), digits=1)

    def startup(n, what, result, note):
        if problem(result):
            add(n, what, note=problem(result))
            return
        runs = result["runsMs"]
        add(n, what, result["medianMs"], None, "ms", "%s; %d runs, %s..%s" % (
            note, len(runs), number(min(runs)), number(max(runs))))
        memory = result["runsPssMb"]
        add("", "  memory of all its processes then (PSS)", result["medianPssMb"], None, "MB",
            "%s..%s" % (number(min(memory)), number(max(memory))))

    def vorn_figures(n, movie, result):
        startup(n, "vorn + %s: process start -> first movie call" % movie, result,
                "VORN_TRACE polled")
        if problem(result):
            return
        frames = result["frameRunsMs"]
        add(n + "a", "vorn + %s: process start -> first frame on screen" % movie,
            result["frameMedianMs"], None, "ms", "the window's middle shows the movie; "
            "%d runs, %s..%s" % (len(frames), number(min(frames)), number(max(frames))))
        add(n + "b", "vorn + %s: CPU while idle on its first screen" % movie,
            result["idleCpuPercent"], None, "% CPU", "of one CPU, all its processes, %s s after %s s"
            % (IDLE_MEASURE_S, IDLE_SETTLE_S), digits=1)

    vorn_figures("4", "demo game", vorn)
    if args.probe:
        vorn_figures("4p", "probe", load(args.probe))

    if not problem(flash):
        add(5, "in-page floor: page script -> probeReturn", page["median"], page["p99"], "us",
            "per call; %d batches of %d" % (flash["inPageBatches"], flash["inPageBatchSize"]),
            digits=1)
        add(6, "bare runJavaScript(\"1\") round trip", bare["median"], bare["p99"], "us",
            "%d sequential" % calls)

    startup(7, "Chromium: process start -> first movie call", chromium,
            "same engine, page options, movie")
    startup("7b", "  the same without WebGL", canvas,
            "engine falls back to canvas, as in vorn")

    idle = [(movie, load(v), load(c)) for movie, v, c in args.idle]
    modes = (("front", "in front"), ("behind", "behind another window, told to pause"),
             ("minimised", "minimised"))
    for i, (movie, v, c) in enumerate(idle):
        n = 8 + i
        for mode, what in modes:
            label = "vorn idle, %s movie, %s" % (movie, what)
            if problem(v):
                add(n, label, note=problem(v))
            else:
                runs = v[mode]["runs"]
                add(n, label, v[mode]["cpuPercent"], None, "% core", "median of %d, %s..%s" % (
                    len(runs), number(min(runs), 1), number(max(runs), 1)), digits=1)
        label = "Chromium idle, %s movie, in front" % movie
        if problem(c):
            add(n, label, note=problem(c))
        else:
            runs = c["front"]["runs"]
            add(n, label, c["front"]["cpuPercent"], None, "% core",
                "headless, same engine without WebGL; median of %d, %s..%s" % (
                    len(runs), number(min(runs), 1), number(max(runs), 1)), digits=1)

    header = ("#", "figure", "median", "p99", "unit", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(5)]
    line = "{:<%d}  {:<%d}  {:>%d}  {:>%d}  {:<%d}  {}" % tuple(widths)
    print(line.format(*header))
    print(line.format(*("-" * w for w in widths), "-" * 4))
    for r in rows:
        print(line.format(*(str(c) for c in r)))

    if idle:
        print()
        print("Busiest threads while idle (% of a core, process/thread)")
        for movie, v, c in idle:
            for who, result, shown in (("vorn", v, [m for m, _ in modes]), ("Chromium", c, ["front"])):
                if problem(result):
                    continue
                for mode in shown:
                    threads = ", ".join("%s %.1f" % (name, value) for name, value in
                                        list(result[mode]["threads"].items())[:6])
                    print("  %s, %s, %s: %s" % (who, movie, mode, threads))

    if args.busy is not None:
        print()
        print("Machine: %s CPUs, at most %d%% busy in the second before each measurement%s" % (
            args.cpus or "?", args.busy,
            "" if args.busy < 10 else ": other work was running, figures are skewed either way"))

    print()
    print("Targets")
    if problem(flash):
        print("  round trip: MISS (no figures: %s)" % problem(flash))
    else:
        limit = 1.5 * (page["median"] + bare["median"])
        verdict = "PASS" if rt["median"] <= limit else "MISS"
        print("  round trip median %.0f us <= 1.5 x (in-page %.1f + runJavaScript %.0f) = %.0f us"
              "   %s" % (rt["median"], page["median"], bare["median"], limit, verdict))
        verdict = "PASS" if rt["p99"] <= 5000 else "MISS"
        print("  round trip p99 %.0f us <= 5000 us   %s" % (rt["p99"], verdict))
        limit = 1.3 * flash["barePromptUs"]
        verdict = "PASS" if flash["movieCallUs"] <= limit else "MISS"
        print("  movie -> host call %.1f us <= 1.3 x bare prompt hop %.1f us = %.1f us   %s" % (
            flash["movieCallUs"], flash["barePromptUs"], limit, verdict))

    def startup_check(label, baseline):
        if problem(vorn) or problem(baseline):
            print("  startup vs %s: not checked (%s)" % (label, problem(vorn) or problem(baseline)))
            return
        limit = 1.2 * baseline["medianMs"]
        verdict = "PASS" if vorn["medianMs"] <= limit else "MISS"
        print("  startup %.0f ms <= 1.2 x %s %.0f ms = %.0f ms   %s" % (
            vorn["medianMs"], label, baseline["medianMs"], limit, verdict))

    startup_check("Chromium", chromium)
    startup_check("Chromium without WebGL", canvas)

    for movie, v, c in idle:
        if problem(v) or problem(c):
            print("  idle, %s movie: not checked (%s)" % (movie, problem(v) or problem(c)))
            continue
        front, chromium_front = v["front"]["cpuPercent"], c["front"]["cpuPercent"]
        checks = [
            ("in front %.1f %% <= Chromium %.1f %%" % (front, chromium_front),
             front <= chromium_front),
            ("behind a window %.1f %% <= half of in front %.1f %% = %.1f %%" % (
                v["behind"]["cpuPercent"], front, front / 2), v["behind"]["cpuPercent"] <= front / 2),
            ("minimised %.1f %% <= 2 %%" % v["minimised"]["cpuPercent"],
             v["minimised"]["cpuPercent"] <= 2),
        ]
        for text, ok in checks:
            print("  idle, %s movie, %s   %s" % (movie, text, "PASS" if ok else "MISS"))


if __name__ == "__main__":
    main()
