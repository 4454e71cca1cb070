"""What a key does, with the silent output, from the program's own stamps: a key in character
learning to its tone leaving the engine, and F9 to the menu painted, at a key wait and in the
middle of a tone."""

import random
import time

from harness.figures import Report, median, number
from harness.schedule import RATE
from harness.session import MENU_TEXT, TmuxSession
from harness.trace import F9_CODE, is_key, is_paint, is_tone

TITLE = "Keys, with the silent output"
ORDER = 30
BIG_PAINT = 100  # cells: the menu drawn afresh


def run(context):
    report = Report()
    session = TmuxSession(context, {"VEKMC1_AUDIO": "none"}, "keys")
    trace = session.trace
    latencies, at_wait, in_tone = [], [], []
    try:
        session.wait_screen(MENU_TEXT)
        for round_number in range(4 if not context.quick else 2):
            session.wait_sound_ended()  # what F9 left queued plays out first
            session.press("1")
            session.wait_screen("Enter a letter")
            for _ in range(8 if round_number == 0 else 3):
                session.wait_sound_ended()  # a key at a silent moment, as a learner's
                after = trace.mark()
                session.press("e")
                key_index, key = trace.wait(is_key(ord("e")), after)
                _, tone = trace.wait(is_tone, key_index, what="the tone of E")
                latencies.append((tone.time - key.time) / 1e6)
            after = trace.mark()
            session.press("F9")  # at a key wait
            at_wait.append(_reaction(trace, after))
            session.wait_screen(MENU_TEXT)
            session.press("1")
            session.wait_screen("Enter a letter")
            after = trace.mark()
            session.press("0")  # five dashes, 1.4 s
            trace.wait(is_tone, after, what="the first dash of 0")
            # A press at a moment of its own within the transmission, not a synchronisation.
            time.sleep(0.25 + random.random() * 0.8)
            after = trace.mark()
            session.press("F9")
            reaction = _reaction(trace, after)
            press_index, press = trace.wait(is_key(F9_CODE), after)
            playing = [e for e in trace.events[:press_index] if e.kind == "note"][-1]
            rest = max(0.0, (playing.time + playing.number(1) * 1e9 / RATE - press.time) / 1e6)
            in_tone.append((reaction, rest))
            session.wait_screen(MENU_TEXT)
        session.quit()
    finally:
        session.close()
    report.row("key-to-sound, to the engine (median, worst)", "< 10 ms",
               "%s, %s" % (number(median(latencies), 2, " ms"), number(max(latencies), 2, " ms")),
               max(latencies) < 10)
    wait = median(at_wait)
    report.row("F9 at a key wait, to the menu painted", "< 10 ms", number(wait, 2, " ms"),
               wait < 10)
    excess = median([reaction - rest for reaction, rest in in_tone])
    report.row("F9 during a tone, beyond the note's rest", "<= rest of the note (+10 ms)",
               "%s (reaction %s, rest %s)" % (
                   number(excess, 2, " ms"), number(median([r for r, _ in in_tone]), 1, " ms"),
                   number(median([r for _, r in in_tone]), 1, " ms")), excess <= 10)
    return report


def _reaction(trace, after):
    """From the F9 stamp to the menu painted."""
    index, press = trace.wait(is_key(F9_CODE), after, what="F9")
    _, paint = trace.wait(is_paint(BIG_PAINT), index, what="the menu painted")
    return (paint.time - press.time) / 1e6
