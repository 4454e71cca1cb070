"""CPU time while the program waits, with the silent output: at the main menu, at the sentence
field, and during a run of E with 23-tick gaps (character spacing E)."""

import time

from harness import processes
from harness.figures import Report
from harness.session import MENU_TEXT, TmuxSession
from harness.suites_common import in_parallel
from harness.trace import is_tone

TITLE = "Idle load, with the silent output"
ORDER = 40
SECONDS = 10.0
PLACES = (("menu", "main menu"), ("field", "field entry"), ("silence", "23-tick silences"))


def idle_load(context, place):
    session = TmuxSession(context, {"VEKMC1_AUDIO": "none"}, "idle-" + place)
    try:
        session.wait_screen(MENU_TEXT)
        if place == "field":
            session.press("2")
            session.wait_screen("Enter a sentence")
        elif place == "silence":
            session.press("e")  # character gap 23 ticks
            session.press("2")
            session.wait_screen("Enter a sentence")
            after = session.trace.mark()
            session.type("EEEEEEEEE")  # each E: a tick of tone, then 24 ticks of silence
            session.press("Enter")
            session.trace.wait(is_tone, after, what="the first E")
        load = processes.Load(session.pid, time.monotonic_ns)
        load.start()
        # The measurement itself: the program is left alone for this long.
        time.sleep(SECONDS)
        result = load.stop()
        session.quit(first=["Enter"] if place == "field" else ())
        return result
    finally:
        session.close()


def run(context):
    report = Report()
    loads = in_parallel([(idle_load, (context, place)) for place, _ in PLACES])
    for (_, name), load in zip(PLACES, loads):
        report.row("idle load at the %s" % name, "< 0.5% of a core",
                   "%.3f%% (%.1f wake-ups/s)" % (load["percent"], load["wakeups"]),
                   load["percent"] < 0.5)
    return report
