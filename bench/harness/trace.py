"""The program's time stamps (VEKMC1_TRACE): lines "NANOSECONDS EVENT DETAIL...", read as they
come. Every wait of the harness on the program is a wait for one of these events, with a time
limit; none is a sleep."""

import time

F9_CODE = 264 + 9  # the curses code of F9 in the key stamps
F10_CODE = 264 + 10

POLL_SECONDS = 0.002


class Event:
    __slots__ = ("time", "kind", "detail")

    def __init__(self, time_ns, kind, detail):
        self.time, self.kind, self.detail = time_ns, kind, detail

    def number(self, index=0):
        return int(self.detail[index])

    def __repr__(self):
        return "%d %s %s" % (self.time, self.kind, " ".join(self.detail))


def is_key(code=None):
    return lambda e: e.kind == "key" and (code is None or e.number() == code)


def is_paint(cells=1):
    return lambda e: e.kind == "paint" and e.number() >= cells


def is_tone(e):
    return e.kind == "note" and e.number() != 0


def is_kind(kind):
    return lambda e: e.kind == kind


class Trace:
    def __init__(self, path):
        self.path = path
        self.events = []
        self._offset = 0
        self._partial = ""

    def read(self):
        """Takes in what the program has written since the last read."""
        try:
            with open(self.path) as lines:
                lines.seek(self._offset)
                text = lines.read()
                self._offset = lines.tell()
        except FileNotFoundError:
            return
        text = self._partial + text
        complete, _, self._partial = text.rpartition("\n")
        for line in complete.split("\n") if complete else []:
            parts = line.split()
            if len(parts) >= 2:
                self.events.append(Event(int(parts[0]), parts[1], parts[2:]))

    def find(self, predicate, after=0):
        """The first event from index after on that matches, with its index; or (None, None)."""
        for index in range(after, len(self.events)):
            if predicate(self.events[index]):
                return index, self.events[index]
        return None, None

    def wait(self, predicate, after=0, timeout=20.0, what="an event"):
        """Waits for the first matching event from index after on; its index and the event."""
        deadline = time.monotonic() + timeout
        while True:
            self.read()
            index, event = self.find(predicate, after)
            if event is not None:
                return index, event
            if time.monotonic() > deadline:
                raise RuntimeError("the program never stamped %s; its last stamps: %s"
                                   % (what, self.events[-5:]))
            time.sleep(POLL_SECONDS)

    def mark(self):
        """The index from which a later wait looks."""
        self.read()
        return len(self.events)

    def all(self, predicate):
        self.read()
        return [e for e in self.events if predicate(e)]
