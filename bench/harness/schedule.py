"""Where the tick rules put every tone: the program's Morse table (from its morse-table tool,
so the table is written once), dot 1 tick, dash 4, 1 tick after each element, 6 ticks at a
blank, CharacterGap after a character and GroupGap at a group break. Boundaries come from the
running sum of single-precision tick counts: llround(sum x 48000 x 5 / 91)."""

import math
import struct
import subprocess

RATE = 48000
FRAMES_PER_TICK = RATE * 5 / 91  # one tick is 1/18.2 s
TONE = 950
DOT, DASH, ELEMENT_GAP, WORD_GAP = 1.0, 4.0, 1.0, 6.0
START_CHARACTER_GAP = 18.2


def morse_table(context):
    output = subprocess.run([context.tool("morse-table")], capture_output=True, text=True,
                            check=True).stdout
    return dict(line.split() for line in output.splitlines())


def _single(value):
    """Tick lengths are single-precision floats in the program; sum what it sums."""
    return struct.unpack("f", struct.pack("f", value))[0]


def _llround(value):
    return int(math.floor(value + 0.5)) if value >= 0 else -int(math.floor(-value + 0.5))


class Schedule:
    def __init__(self, table):
        self.table = table

    def character(self, character, gap):
        notes = []
        for element in self.table.get(character, ""):
            notes.append((TONE, DOT if element == "." else DASH))
            notes.append((0, ELEMENT_GAP))
        notes.append((0, gap))
        return notes

    def sentence(self, text, character_gap=START_CHARACTER_GAP):
        """The sentence mode: a blank is a silence of 6 ticks, not a character."""
        notes = []
        for character in text:
            notes += [(0, WORD_GAP)] if character == " " else self.character(character,
                                                                               character_gap)
        return notes

    def random_run(self, positions, character_gap, group_gap):
        """The random mode: a blank is a character (it sounds nothing) followed by GroupGap."""
        notes = []
        for character in positions:
            notes += [(0, group_gap)] if character == " " else self.character(character,
                                                                                character_gap)
        return notes


def tones(notes):
    """Start and end frame of each tone, from the running sum of ticks."""
    tick_sum, boundary, found = 0.0, 0, []
    for frequency, ticks in notes:
        tick_sum += _single(ticks)
        end = _llround(tick_sum * FRAMES_PER_TICK)
        if frequency != 0:
            found.append((boundary, end))
        boundary = end
    return found
