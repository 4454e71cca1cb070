"""The drills, with the silent output, from the program's own stamps: in the callsign race,
Enter to the copy scored on the screen; in instant recognition, a character's key to its answer
scored on the screen. Each key is written once the sound it answers has ended, as the drill's
own stamp of that end says, as a learner would answer."""

import time

from harness.figures import Report, median, number
from harness.session import PtySession
from harness.trace import Trace, is_key, is_kind, is_paint

TITLE = "Drills, with the silent output"
ORDER = 35
GOAL_MS = 5.0
F10 = "\x1b[21~"
# After the end of the sound, a moment of the learner's before the key.
ANSWER_AFTER_NS = 150_000_000


class Drill:
    def __init__(self, context, name, arguments):
        self.folder = context.folder(name)
        self.trace = Trace(self.folder + "/trace")
        environment = {"VEKMC1_AUDIO": "none", "VEKMC1_TRACE": self.trace.path,
                       "VEKMC1_STATE": self.folder + "/state"}
        self.session = PtySession([context.binary] + arguments, environment)
        self.trace.wait(is_paint(), what="its first paint")

    def start(self):
        after = self.trace.mark()
        self.session.write(" ")
        self.trace.wait(is_key(32), after, what="the key that starts it")

    def answer(self, copy, key):
        """Waits for the sound to end, types the copy, then the key that scores it; the time
        from that key's stamp to the paint after it, in ms."""
        index, sounded = self.trace.wait(is_kind("sound-ends"), self.trace.mark(), 30,
                                         "the end of the sound")
        while time.monotonic_ns() < sounded.number() + ANSWER_AFTER_NS:
            time.sleep(0.005)  # until a moment after the stamped end, not a wait on the program
        for character in copy:
            after = self.trace.mark()
            self.session.write(character)
            self.trace.wait(is_key(ord(character)), after, what="the key %r" % character)
        after = self.trace.mark()
        self.session.write(key)
        index, pressed = self.trace.wait(is_key(ord(key)), after, what="the answer's key")
        _, painted = self.trace.wait(is_paint(), index + 1, what="the answer on the screen")
        return (painted.time - pressed.time) / 1e6

    def end(self):
        self.session.end(keys=F10)


def _times(context, name, arguments, copy, key, rounds):
    drill = Drill(context, name, arguments)
    try:
        drill.start()
        return [drill.answer(copy, key) for _ in range(rounds)]
    finally:
        drill.end()


def run(context):
    report = Report()
    rounds = 4 if context.quick else 12
    # The race at a speed that keeps each call short; what is typed need not be right.
    race = _times(context, "race", ["--race", "--speed", "40", "--seed", "1"], "k1abc", "\r",
                  rounds)
    instant = _times(context, "instant", ["--instant", "--set", "K", "--seed", "1"], "", "k",
                     rounds)
    for figure, times in (("race: Enter to the copy scored on the screen (median, worst)", race),
                          ("instant recognition: the key to its answer on the screen "
                           "(median, worst)", instant)):
        report.row(figure, "< %g ms" % GOAL_MS,
                   "%s, %s" % (number(median(times), 2, " ms"), number(max(times), 2, " ms")),
                   max(times) < GOAL_MS)
    return report
