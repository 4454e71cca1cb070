"""The WAV analyser (the wav-analyse tool, found by name in the build) and comparisons of what
it finds with the schedule."""

import json
import subprocess

from harness import schedule

RATE = schedule.RATE


def analyse(context, path):
    result = subprocess.run([context.tool("wav-analyse"), path, "--json"], capture_output=True,
                            text=True)
    if result.returncode != 0:
        raise RuntimeError("wav-analyse failed on %s: %s" % (path, result.stderr.strip()))
    return json.loads(result.stdout)


def compare_with_schedule(analysis, notes, text):
    """Every tone's rise start and fall end against its scheduled boundary, the first tone
    aligning the two; and the tones' frequency, ramps, spectrum and largest step."""
    expected = schedule.tones(notes)
    tones = analysis["tones"]
    if len(tones) != len(expected) or not tones:
        raise RuntimeError("found %d tones where the schedule has %d (decoded %r, sent %r)"
                           % (len(tones), len(expected), analysis["text"], text))
    if analysis["text"] != text:
        raise RuntimeError("decoded %r where %r was sent" % (analysis["text"], text))
    offset = round(tones[0]["rise_start"] - expected[0][0])
    errors = [(tone["rise_start"] - (start + offset), tone["fall_end"] - (end + offset))
              for tone, (start, end) in zip(tones, expected)]
    rises = [(t["rise_end"] - t["rise_start"]) * 1000 / RATE for t in tones]
    falls = [(t["fall_end"] - t["fall_start"]) * 1000 / RATE for t in tones]
    return {"onset_error": max(abs(e) for pair in errors for e in pair),
            "drift": abs(sum(errors[-1]) / 2 - sum(errors[0]) / 2),
            "frequency_low": min(t["frequency"] for t in tones),
            "frequency_high": max(t["frequency"] for t in tones),
            "ramp_low": min(rises + falls), "ramp_high": max(rises + falls),
            "spectrum": analysis["spectrum_1khz_db"], "step": analysis["largest_step"]}


def lengths(tones):
    """Each tone's length and each gap's, in ms."""
    on = [(t["fall_end"] - t["rise_start"]) * 1000 / RATE for t in tones]
    off = [(b["rise_start"] - a["fall_end"]) * 1000 / RATE for a, b in zip(tones, tones[1:])]
    return on + off
