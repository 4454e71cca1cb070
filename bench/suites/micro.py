"""The in-process figures, on Google Benchmark (vekmc1_bench): synthesis speed against real
time, and the screen model and presenter."""

import json
import os
import subprocess

from harness.figures import Report

TITLE = "In-process benchmarks"
ORDER = 90


def run(context):
    report = Report()
    out = os.path.join(context.folder("micro"), "micro.json")
    subprocess.run([context.tool("vekmc1_bench"), "--benchmark_repetitions=5",
                    "--benchmark_report_aggregates_only=true", "--benchmark_out=" + out,
                    "--benchmark_out_format=json"], stdout=subprocess.DEVNULL, check=True)
    figures = {entry["run_name"]: entry for entry in json.load(open(out))["benchmarks"]
               if entry.get("aggregate_name") == "median"}
    steady = figures["RenderSteadyTone"]
    report.row("synthesis speed (steady tone)", "> 1000x real time",
               "%.0fx real time (%.0f M samples/s)" % (steady["times_real_time"],
                                                       steady["items_per_second"] / 1e6),
               steady["times_real_time"] > 1000)
    keyed = figures["RenderKeyedNotes"]["times_real_time"]
    report.row("synthesis speed (keyed dots)", "> 1000x real time", "%.0fx real time" % keyed,
               keyed > 1000)
    # A render with band conditions must run 300x real time at 48 kHz as WAV: 69 ns a sample
    # for everything. The conditions alone must take well under that, half of it at most.
    budget = 1e9 / (300 * 48000)
    for name, label, goal, limit in (
            ("Conditions/Goal", "band conditions: noise, fading, 2 stations, static",
             "< %.1f ns a sample" % (budget / 2), budget / 2),
            ("Conditions/Everything", "band conditions: all, two-path fading and chirp",
             "(in-process)", None),
            ("RenderToWav", "tone, band conditions and WAV, in-process",
             "< %.1f ns a sample (300x)" % budget, budget)):
        nanoseconds = figures[name]["per_sample"] * 1e9
        report.row(label, goal, "%.1f ns a sample, %.0f%% of %.1f ns (%.0fx real time)"
                   % (nanoseconds, 100 * nanoseconds / budget, budget,
                      figures[name]["times_real_time"]),
                   None if limit is None else nanoseconds < limit)
    for name, label in (("WriteLines", "screen write, one 78-character line"),
                        ("Present/0", "present, nothing changed"),
                        ("Present/1", "present, one cell changed"),
                        ("Present/2000", "present, every cell changed"),
                        ("DiffTwoScreens/0", "screen diff alone, nothing changed"),
                        ("DiffTwoScreens/1", "screen diff alone, one cell changed"),
                        ("DiffTwoScreens/2000", "screen diff alone, every cell changed")):
        entry = figures[name]
        microseconds = entry["cpu_time"] / 1000 if entry["time_unit"] == "ns" else entry["cpu_time"]
        extra = ", %.0f bytes" % entry["bytes_per_present"] if "bytes_per_present" in entry else ""
        report.row(label, "(in-process)", "%.2f us%s" % (microseconds, extra))
    return report
