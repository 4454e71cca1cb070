"""Start-up, memory and terminal traffic, with the silent output: the time to the menu painted,
the peak memory while the file reader reads a 1 GiB file without a line end, and the bytes
sent to the terminal for the first menu and for a repaint after a spacing key."""

import os
import time

from harness.figures import Report, median, number
from harness.session import MENU_TEXT, PtySession, TmuxSession
from harness.trace import Trace, is_key, is_paint

TITLE = "Start-up, memory and terminal traffic, with the silent output"
ORDER = 50


def start_up(context):
    """From the exec to the first paint stamp, in ms."""
    folder = context.folder("start")
    trace = Trace(os.path.join(folder, "trace"))
    session = PtySession([context.binary], {"VEKMC1_AUDIO": "none", "VEKMC1_TRACE": trace.path},
                         stamp_exec=os.path.join(folder, "exec"))
    try:
        _, paint = trace.wait(is_paint(), what="its first paint")
        return (paint.time - session.exec_time()) / 1e6
    finally:
        session.end(keys="q")


def huge_line(context):
    """Peak memory while mode 3 reads a sparse 1 GiB file of NULs without a line end."""
    path = os.path.join(context.folder("huge"), "huge-line.txt")
    with open(path, "wb") as huge:
        huge.truncate(1 << 30)
    session = TmuxSession(context, {"VEKMC1_AUDIO": "none"}, "huge")
    try:
        session.wait_screen(MENU_TEXT)
        session.press("3")
        session.wait_screen("Enter full name")
        session.type(path)
        session.press("Enter")
        peak = 0
        # Sampled while the reader works through the file.
        for _ in range(40):
            peak = max(peak, session.peak_resident_kib())
            time.sleep(0.1)
        session.quit()
        return peak
    finally:
        session.close()
        os.unlink(path)


def terminal_bytes(context):
    """Bytes of the first paint, and of the repaint after key A (the spacing highlight moves),
    as the program's terminal receives them."""
    folder = context.folder("bytes")
    trace = Trace(os.path.join(folder, "trace"))
    session = PtySession([context.binary], {"VEKMC1_AUDIO": "none", "VEKMC1_TRACE": trace.path})
    try:
        trace.wait(is_paint(), what="its first paint")
        session.wait_for_input()
        session.wait_quiet(0.05)
        first = len(session.output())
        after = trace.mark()
        session.write("a")
        index, _ = trace.wait(is_key(ord("a")), after)
        trace.wait(lambda e: e.kind == "paint", index, what="the repaint")
        session.wait_quiet(0.05)
        return first, len(session.output()) - first
    finally:
        session.end(keys="q")


def run(context):
    report = Report()
    start = median([start_up(context) for _ in range(5 if not context.quick else 2)])
    report.row("start-up to the menu painted", "< 50 ms", number(start, 1, " ms"), start < 50)
    huge = huge_line(context)
    report.row("peak memory, 1 GiB file without line end", "< 20 MB",
               number(huge / 1024, 1, " MiB"), huge / 1024 < 20)
    traffic = [terminal_bytes(context) for _ in range(context.rounds)]
    first = median([t[0] for t in traffic])
    repaint = median([t[1] for t in traffic])
    report.row("terminal bytes, first menu paint", "(as few as it takes)", "%d bytes" % first)
    report.row("terminal bytes, repaint after a spacing key", "< 400 bytes",
               "%d bytes" % repaint, repaint < 400)
    return report
