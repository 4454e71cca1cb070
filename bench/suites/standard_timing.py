"""Standard timing in rendered files against its formula: "PARIS PARIS" rendered with
--timing standard at 5, 20 and 40 WPM and with Farnsworth spacing at 20/10, each measured by
the WAV analyser from the samples alone. A unit is 1.2/c s at the character speed c; a dot is
one unit and a dash three, as keyed (the ramps lie inside them), one unit between elements;
between characters and words three and seven units, or with an effective speed s the ARRL
formula's 3ta/19 and 7ta/19, ta = (60c - 37.2s)/(sc) s; PARIS from onset to onset 60/s s.
The goal is every length within one sample of the formula."""

import os
import subprocess

from harness import analysis
from harness.figures import Report

TITLE = "Standard timing in rendered files"
ORDER = 12
RATE = 48000
TEXT = "PARIS PARIS\r\n"
CASES = ((5, None), (20, None), (40, None), (20, 10))
# The tones of PARIS: .--. .- .-. .. ...
LAST_OF_CHARACTER = (3, 5, 8, 10)
TONES_IN_PARIS = 14


def render(context, folder, speed, effective):
    text = os.path.join(folder, "paris.txt")
    with open(text, "w", newline="") as out:
        out.write(TEXT)
    wav = os.path.join(folder, "paris-%g-%s.wav" % (speed, effective or speed))
    command = [context.binary, "--render", text, "-o", wav, "--rate", str(RATE),
               "--timing", "standard", "--speed", str(speed)]
    if effective:
        command += ["--farnsworth", str(effective)]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return analysis.analyse(context, wav)


def formula(speed, effective):
    """Each length in samples, as the formula gives it."""
    c, s = speed, effective or speed
    unit = 1.2 / c * RATE
    ta = (60 * c - 37.2 * s) / (s * c) * RATE
    return {"dot": unit, "dash": 3 * unit, "element gap": unit, "character gap": 3 * ta / 19,
            "word gap": 7 * ta / 19, "PARIS, onset to onset": 60 / s * RATE}


def measured(found):
    tones = found["tones"]
    if len(tones) != 2 * TONES_IN_PARIS:
        raise RuntimeError("found %d tones in PARIS PARIS (decoded %r)"
                           % (len(tones), found["text"]))

    def keyed(k):
        return tones[k]["fall_end"] - tones[k]["rise_start"]

    def gap_after(k):
        return tones[k + 1]["rise_start"] - tones[k]["fall_end"]

    character_gaps = [gap_after(k) for k in LAST_OF_CHARACTER]
    return {"dot": keyed(0), "dash": keyed(1), "element gap": gap_after(0),
            "character gap": character_gaps, "word gap": gap_after(TONES_IN_PARIS - 1),
            "PARIS, onset to onset": tones[TONES_IN_PARIS]["rise_start"] - tones[0]["rise_start"]}


class LengthTable:
    """Every length of every case beside its formula, as a table of its own."""

    def __init__(self):
        self.title = "Standard timing: each length against the formula (%d Hz)" % RATE
        self.lines = []

    def add(self, case, name, expected, found):
        worst = max(abs(value - expected) for value in found)
        if len(found) == 1:
            shown = "%.3f" % found[0]
        else:
            shown = "%.3f to %.3f" % (min(found), max(found))
        formula_text = "%.3f ms = %.3f samples" % (expected / RATE * 1000, expected)
        self.lines.append((case, name, formula_text, shown, "%.3f" % worst, worst <= 1.0))
        return worst

    def markdown(self):
        head = ["| case | length | formula | measured (samples) | largest error (samples) | "
                "within one sample |", "| --- | --- | --- | --- | --- | --- |"]
        body = ["| %s | %s | %s | %s | %s | %s |" % (case, name, expected, shown, worst,
                                                    "yes" if met else "no")
                for case, name, expected, shown, worst, met in self.lines]
        return "\n".join(head + body)

    def rows(self):
        return []  # the goal rows are in the main table


def run(context):
    report = Report()
    table = LengthTable()
    folder = context.folder("standard-timing")
    for speed, effective in CASES:
        case = "%d WPM" % speed if not effective else "Farnsworth %d/%d" % (speed, effective)
        found = measured(render(context, folder, speed, effective))
        expected = formula(speed, effective)
        worst = 0.0
        for name, value in expected.items():
            lengths = found[name] if isinstance(found[name], list) else [found[name]]
            worst = max(worst, table.add(case, name, value, lengths))
            print("  %-18s %-22s formula %12.3f samples, measured %s" % (
                case, name, value, ", ".join("%.3f" % v for v in lengths)), flush=True)
        report.row("standard render, %s: largest error against the formula" % case,
                   "<= 1 sample", "%.3f samples" % worst, worst <= 1.0)
    report.table(table)
    return report
