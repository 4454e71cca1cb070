"""Keying edges against the schedule, in the WAV files the program writes: 65 mixed random
characters in groups of five (CharacterGap 6, GroupGap 12) and "PARIS PARIS PARIS" at the start
values, each run several times at once (each is paced in real time)."""

import os

from harness import analysis, schedule
from harness.figures import Report, median, number
from harness.session import MENU_TEXT, TmuxSession
from harness.suites_common import in_parallel

TITLE = "Timing and tone quality in the WAV output"
ORDER = 10
SENTENCE = "PARIS PARIS PARIS"


def sentence_to_wav(context, wav, text=SENTENCE):
    session = TmuxSession(context, {"VEKMC1_AUDIO": "wav:" + wav}, "sentence")
    try:
        session.wait_screen(MENU_TEXT)
        session.press("2")
        session.wait_screen("Enter a sentence")
        session.type(text)
        session.press("Enter")
        session.wait_screen("Press any key to continue", timeout=120)
        session.leave_and_quit()
    finally:
        session.close()
    return text, None


def random_to_wav(context, wav):
    """The sent characters are read off row 7, where the mode prints them as generated."""
    session = TmuxSession(context, {"VEKMC1_AUDIO": "wav:" + wav}, "random")
    try:
        session.wait_screen(MENU_TEXT)
        session.press("b")  # CharacterGap 6
        session.press("h")  # GroupGap 12
        session.press("4")
        session.wait_screen("How many characters")
        session.type("65")
        session.press("Enter")
        session.wait_screen("Print letters as generated")
        session.press("y")
        session.wait_screen("groups of 5")
        session.press("y")
        session.wait_screen("[L/N/M]")
        session.press("m")
        session.wait_screen("Press any key to continue", timeout=240)
        peak = session.peak_resident_kib()
        positions = session.row(7)[1:79]
        session.leave_and_quit()
    finally:
        session.close()
    return positions, peak


def run(context):
    report = Report()
    plan = schedule.Schedule(schedule.morse_table(context))
    jobs, files = [], []
    for k in range(context.rounds):
        for name, function in (("random", random_to_wav), ("sentence", sentence_to_wav)):
            wav = os.path.join(context.folder(name), "out.wav")
            jobs.append((function, (context, wav)))
            files.append((name, wav))
    comparisons, peaks = [], []
    for (name, wav), (sent, peak) in zip(files, in_parallel(jobs)):
        if name == "random":
            notes, text = plan.random_run(sent, 6.0, 12.0), sent.strip()
            peaks.append(peak)
        else:
            notes, text = plan.sentence(sent), sent
        comparisons.append(analysis.compare_with_schedule(analysis.analyse(context, wav),
                                                          notes, text))
    onset = median([c["onset_error"] for c in comparisons])
    drift = median([c["drift"] for c in comparisons])
    report.row("onset error (WAV), largest", "<= 1 sample", number(onset, 3, " samples"),
               onset <= 1.0)
    report.row("drift over the run", "0 samples", number(drift, 3, " samples"), drift < 0.5)
    low = min(c["frequency_low"] for c in comparisons)
    high = max(c["frequency_high"] for c in comparisons)
    report.row("tone frequency", "950 +- 0.5 Hz", "%.3f to %.3f Hz" % (low, high),
               abs(low - 950) <= 0.5 and abs(high - 950) <= 0.5)
    ramp_low = min(c["ramp_low"] for c in comparisons)
    ramp_high = max(c["ramp_high"] for c in comparisons)
    report.row("rise and fall time", "4 to 6 ms", "%.3f to %.3f ms" % (ramp_low, ramp_high),
               ramp_low >= 4 and ramp_high <= 6)
    report.row("spectrum 1 kHz from the tone", "(lower is cleaner)",
               number(median([c["spectrum"] for c in comparisons]), 1, " dB"))
    step = max(c["step"] for c in comparisons)
    report.row("largest sample step / clean sine's", "no step (about 1)", number(step, 3),
               step < 1.05)
    peak = median(peaks)
    report.row("peak memory, 65-character run (WAV)", "< 15 MB", number(peak / 1024, 1, " MiB"),
               peak / 1024 < 15)
    return report
