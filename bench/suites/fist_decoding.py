"""The decoder of sending practice against outside decoders: the synthetic fists of its tests
(5 to 40 WPM, the dash 2.5 to 3.5 dots, +-20% on every mark and gap, the speed 30% up or down
halfway), read by vekmc1's decoder from their key events, and rendered as a 700 Hz tone with
5 ms edges for multimon-ng (MORSE_CW) and morse2ascii to read, each with its own settings
(neither is told the speed; vekmc1's decoder never is). The same speeds keyed exactly, with
no change of speed, show what the outside decoders make of an even fist."""

import os
import re
import subprocess

from harness.context import find_program
from harness.figures import Report, SideBySide

TITLE = "Decoding the learner's fist"
ORDER = 80
PROGRAMS = ["vekmc1", "multimon-ng", "morse2ascii"]


def normal(text):
    """Upper case, one space between words, and each of a decoder's unknown signs one '*'."""
    text = re.sub(r"<[^>]*>", "*", text)
    return " ".join(text.upper().split())


def edits(sent, read):
    row = list(range(len(read) + 1))
    for i in range(1, len(sent) + 1):
        diagonal, row[0] = row[0], i
        for j in range(1, len(read) + 1):
            above = row[j]
            row[j] = min(row[j] + 1, row[j - 1] + 1, diagonal + (sent[i - 1] != read[j - 1]))
            diagonal = above
    return row[len(read)]


def multimon(path):
    result = subprocess.run([find_program("multimon-ng"), "-t", "raw", "-a", "MORSE_CW", "-q",
                             path], capture_output=True, text=True, check=True)
    return normal(result.stdout)


def morse2ascii(path):
    result = subprocess.run([find_program("morse2ascii"), path], capture_output=True,
                            check=True)
    text = result.stdout.decode("latin-1").replace("\0", "")
    return normal(text.split("decoded morse data:", 1)[-1])


def measure(context, clean):
    """{starting speed: {program: [edits, characters]}}, and the totals, of one table."""
    folder = context.folder("clean-fists" if clean else "fists")
    command = [context.tool("fist-decoding"), folder] + (["clean"] if clean else [])
    listing = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    groups = {}
    totals = {program: [0, 0] for program in PROGRAMS}
    for line in listing.splitlines():
        number, start, _end, _dash, sent, read = line.split("\t")
        stem = os.path.join(folder, "fist-%s" % number)
        readings = {"vekmc1": normal(read), "multimon-ng": multimon(stem + ".raw"),
                    "morse2ascii": morse2ascii(stem + ".wav")}
        group = groups.setdefault(float(start), {program: [0, 0] for program in PROGRAMS})
        for program, text in readings.items():
            for tally in (group[program], totals[program]):
                tally[0] += edits(sent, text)
                tally[1] += len(sent)
    return groups, totals, len(listing.splitlines())


def accuracy(tally):
    return max(0.0, 100.0 * (1 - tally[0] / tally[1]))


def shown(value):
    return "%.2f" % value


def run(context):
    report = Report()
    groups, totals, fists = measure(context, clean=False)
    table = SideBySide("Characters decoded right, synthetic fists by starting speed (%)",
                       PROGRAMS)
    for start in sorted(groups):
        values = {program: accuracy(groups[start][program]) for program in PROGRAMS}
        table.add("from %g WPM" % start, values, shown, "-", lower_is_better=False)
    values = {program: accuracy(totals[program]) for program in PROGRAMS}
    best_outside = max(values["multimon-ng"], values["morse2ascii"])
    met = values["vekmc1"] >= 99 and values["vekmc1"] >= best_outside
    table.add("all %d characters" % totals["vekmc1"][1], values, shown,
              ">= 99 and >= outside", lower_is_better=False, met=met)
    report.row("fist decoder, characters right (%d synthetic fists)" % fists,
               ">= 99% and >= outside decoders",
               "%.2f%% (multimon-ng %.2f%%, morse2ascii %.2f%%)" % (
                   values["vekmc1"], values["multimon-ng"], values["morse2ascii"]), met)
    report.table(table)

    groups, totals, _ = measure(context, clean=True)
    even = SideBySide("Characters decoded right, even fists at one speed (%)", PROGRAMS)
    for start in sorted(groups):
        values = {program: accuracy(groups[start][program]) for program in PROGRAMS}
        even.add("%g WPM" % start, values, shown, "(for comparison)", lower_is_better=False,
                 met=None)
    report.table(even)
    return report
