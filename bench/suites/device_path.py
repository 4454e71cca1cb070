"""The live sound path, recorded where it leaves a private sound server: the sentence played
on the device must have the tones and gaps of the same sentence in the WAV output, with no gap
and no glitch, three runs of three; and a note after an idle pause (the stream closed) must
start as whole as a note in the middle of a run."""

import os

from harness import analysis
from harness.figures import Report, median, number
from harness.session import MENU_TEXT, TmuxSession
from harness.sound_server import SoundServer
from harness.trace import is_kind
from harness.suites_common import in_parallel
from suites.wav_timing import SENTENCE, sentence_to_wav

TITLE = "The live sound path, recorded at the sound server"
ORDER = 20
RATE = analysis.RATE
CLEAN_STEP = 1.05  # the largest sample step over a clean sine's: a glitch shows far above
WHOLE_RISE_MS = (4.99, 5.01)
CLEAN_DEVIATION = 1e-3


def on_device(context, play):
    """Runs play(session) with vekmc1 on a private server's device; the recording's analysis."""
    server = SoundServer(context, "device")
    try:
        server.start_keepalive()
        wav = os.path.join(server.directory, "recorded.wav")
        probe = server.probe(wav)
        environment = dict(server.environment, VEKMC1_AUDIO="auto")
        session = TmuxSession(context, environment, "device")
        try:
            session.wait_screen(MENU_TEXT)
            session.trace.wait(is_kind("device"), what="its device opened")
            play(session)
            session.quit()
        finally:
            session.close()
        probe.stop()
        return analysis.analyse(context, wav)
    finally:
        server.stop()


def sentence(session):
    session.press("2")
    session.wait_screen("Enter a sentence")
    session.type(SENTENCE)
    session.press("Enter")
    session.wait_screen("Press any key to continue", timeout=120)
    session.wait_last_tone_heard()
    session.press("Space")
    session.wait_screen(MENU_TEXT)  # on_device quits from here


def after_pauses(session, count=4):
    """Character learning: E, then wait until the stream has closed, count times."""
    session.press("1")
    session.wait_screen("Enter a letter")
    for _ in range(count):
        after = session.trace.mark()
        session.press("e")
        session.trace.wait(is_kind("pause"), after, timeout=10, what="the stream's pause")


def whole(tone):
    rise = (tone["rise_end"] - tone["rise_start"]) * 1000 / RATE
    return WHOLE_RISE_MS[0] <= rise <= WHOLE_RISE_MS[1] and tone["deviation"] < CLEAN_DEVIATION


def run(context):
    report = Report()
    reference_wav = os.path.join(context.folder("reference"), "out.wav")
    jobs = [(sentence_to_wav, (context, reference_wav))] + [
        (on_device, (context, sentence)) for _ in range(3)]
    # The device runs one after another, as a learner runs the program: three programs, three
    # servers and their recorders at once would measure the machine's load, not the path.
    results = in_parallel(jobs[:2]) + [function(*arguments) for function, arguments in jobs[2:]]
    reference = analysis.analyse(context, reference_wav)["tones"]
    differences, steps, deviations, decoded, clean = [], [], [], 0, 0
    for recorded in results[1:]:
        tones = recorded["tones"]
        decoded += recorded["text"] == SENTENCE
        steps.append(recorded["largest_step"])
        deviations.append(max([t["deviation"] for t in tones], default=1.0))
        clean += steps[-1] < CLEAN_STEP and all(whole(t) for t in tones)
        if len(tones) == len(reference):
            differences.append(max(abs(a - b) for a, b in
                                   zip(analysis.lengths(tones), analysis.lengths(reference))))
    worst = max(differences) if len(differences) == len(results) - 1 else None
    report.row("device path: tone and gap lengths vs WAV", "within 0.1 ms",
               "median %s, worst %s; decodes as sent in %d of 3" % (
                   number(median(differences), 3, " ms"), number(worst, 3, " ms"), decoded),
               worst is not None and worst <= 0.1 and decoded == 3)
    report.row("device path: runs without a gap or glitch", "3 of 3",
               "%d of 3 (largest step %.3f, deviation %.2g)" % (clean, max(steps),
                                                                 max(deviations)), clean == 3)
    paused = on_device(context, after_pauses)["tones"]
    rises = [(t["rise_end"] - t["rise_start"]) * 1000 / RATE for t in paused]
    report.row("first note after an idle pause: whole rise", "4 of 4, as in mid-run",
               "%d of %d (rise %.3f to %.3f ms, deviation %.2g)" % (
                   sum(whole(t) for t in paused), len(paused), min(rises, default=0),
                   max(rises, default=0), max([t["deviation"] for t in paused], default=1.0)),
               len(paused) == 4 and all(whole(t) for t in paused))
    return report
