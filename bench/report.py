#!/usr/bin/env python3
"""Prints the figures of flash_bench and startup.py as one table, then the two target checks.

  report.py FLASH_JSON VORN_JSON CHROMIUM_JSON CHROMIUM_CANVAS_JSON [--probe VORN_PROBE_JSON]
            [--cpus N] [--busy PERCENT]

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

    def startup(n, what, result, note):
        if problem(result):
            add(n, what, note=problem(result))
        else:
            runs = result["runsMs"]
            add(n, what, result["medianMs"], None, "ms", "%s; %d runs, %s..%s" % (
                note, len(runs), number(min(runs)), number(max(runs))))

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

    header = ("#", "figure", "median", "p99", "unit", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(5)]
    line = "{:<%d}  {:<%d}  {:>%d}  {:>%d}  {:<%d}  {}" % tuple(widths)
    print(line.format(*header))
    print(line.format(*("-" * w for w in widths), "-" * 4))
    for r in rows:
        print(line.format(*(str(c) for c in r)))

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


if __name__ == "__main__":
    main()
