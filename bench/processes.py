"""A process and everything it started, as /proc shows them: for the start-up and idle
measurements of bench/run.sh."""

import collections
import os
from pathlib import Path


def process_tree(root):
    """The pid `root` and those of all its descendants alive now."""
    children = collections.defaultdict(list)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path("/proc/%s/stat" % entry).read_text()
        except OSError:
            continue
        # "pid (name) state ppid ...": the name may hold spaces and parentheses.
        children[int(stat[stat.rindex(")") + 2:].split()[1])].append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo += children[pid]
    return tree


def pss_mb(root):
    """The memory of the process tree of `root`: the sum of its proportional set sizes, which
    counts a page shared by several of them once in all."""
    kb = 0
    for pid in process_tree(root):
        try:
            for line in Path("/proc/%d/smaps_rollup" % pid).read_text().splitlines():
                if line.startswith("Pss:"):
                    kb += int(line.split()[1])
                    break
        except OSError:
            continue
    return kb / 1024
