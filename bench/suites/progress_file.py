"""A huge progress file: `vekmc1 --progress` and the start of copy practice on a history of
1 GB (6.7 million sessions), beside one of 10,000. Memory must not grow with the file: the
program reads only what its figures need, as a stream."""

import importlib.util
import os
import subprocess
import time

from harness.figures import Report
from harness.session import PtySession
from harness.trace import Trace, is_paint

TITLE = "A huge progress file"
ORDER = 60

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIG_BYTES = 1 << 30
QUICK_BYTES = 100 << 20
SMALL_SESSIONS = 10000
# The goals: a report and a practice start within a few MiB of what a small history costs,
# whatever the file's size.
MEMORY_GOAL_MIB = 8
F10 = "\x1b[21~"
GNU_TIME = "/usr/bin/time"


def _history_writer():
    """bench/progress_report.py writes sessions as the program keeps them."""
    spec = importlib.util.spec_from_file_location("progress_report",
                                                  os.path.join(HERE, "progress_report.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def write_history(folder, sessions=None, size=None):
    """A progress file of so many sessions, or of about size bytes: a block of 10,000 sessions
    written again and again, every line a whole, readable session."""
    writer = _history_writer()
    rng = writer.random.Random(1)
    count = sessions or SMALL_SESSIONS
    block = "".join(writer.session_line(n, min(35, 1 + n * 35 // count), rng)
                    for n in range(count)).encode()
    path = os.path.join(folder, "progress")
    with open(path, "wb") as out:
        out.write((writer.HEADER + "\n").encode())
        written = 0
        while True:
            out.write(block)
            written += len(block)
            if size is None or written >= size:
                break
    return os.path.getsize(path), os.path.getsize(path) // (len(block) // count)


def progress_report(context, folder):
    """Seconds and peak memory (KiB) of `vekmc1 --progress`, piped. A process started from
    here would count this interpreter's memory, which it holds until its exec, as its own
    peak; GNU time, small, starts it instead and reports its peak."""
    if not os.path.exists(GNU_TIME):
        raise RuntimeError("%s is not installed (the time package)" % GNU_TIME)
    environment = dict(os.environ, VEKMC1_STATE=folder, LC_ALL="C.UTF-8")
    start = time.monotonic()
    finished = subprocess.run([GNU_TIME, "-f", "%M", context.binary, "--progress"],
                              env=environment, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    if finished.returncode != 0:
        raise RuntimeError("vekmc1 --progress ended with status %d: %s"
                           % (finished.returncode, finished.stderr.strip()))
    return seconds, int(finished.stderr.strip().splitlines()[-1])


def practice_start(context, folder):
    """Seconds from the exec to the first screen of `vekmc1 --practice`, which reads the
    history first, and the peak memory (KiB) once it is up."""
    trace = Trace(os.path.join(folder, "trace"))
    session = PtySession([context.binary, "--practice", "--groups", "1"],
                         {"VEKMC1_AUDIO": "none", "VEKMC1_TRACE": trace.path,
                          "VEKMC1_STATE": folder}, stamp_exec=os.path.join(folder, "exec"))
    try:
        _, paint = trace.wait(is_paint(), timeout=600, what="its first screen")
        seconds = (paint.time - session.exec_time()) / 1e9
        session.wait_for_input(timeout=600)
        return seconds, session.peak_resident_kib()
    finally:
        session.end(keys=F10)


def run(context):
    report = Report()
    small = context.folder("progress-small")
    big = context.folder("progress-big")
    write_history(small, sessions=SMALL_SESSIONS)
    size, sessions = write_history(big, size=QUICK_BYTES if context.quick else BIG_BYTES)
    label = "%.0f MB, %.1f million sessions" % (size / 1e6, sessions / 1e6)
    try:
        for what, measure in (("--progress", progress_report), ("practice start", practice_start)):
            small_seconds, small_peak = measure(context, small)
            seconds, peak = measure(context, big)
            report.row("%s, %d sessions" % (what, SMALL_SESSIONS), "(for comparison)",
                       "%.2f s, peak %.1f MiB" % (small_seconds, small_peak / 1024))
            report.row("%s, %s: time" % (what, label), "(reported)", "%.1f s" % seconds)
            report.row("%s, %s: peak memory" % (what, label),
                       "< %d MiB above %d sessions" % (MEMORY_GOAL_MIB, SMALL_SESSIONS),
                       "%.1f MiB (+%.1f)" % (peak / 1024, (peak - small_peak) / 1024),
                       peak - small_peak < MEMORY_GOAL_MIB * 1024)
    finally:
        os.unlink(os.path.join(big, "progress"))
    return report
