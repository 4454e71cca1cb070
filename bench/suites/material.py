"""The material for copy on the air, on Google Benchmark (vekmc1_bench): 100,000 callsigns in
under a second, words, contacts and a book's words beside it; and the distribution of the
calls' prefixes (callsign-distribution) beside the counts they are drawn by."""

import json
import os
import subprocess

from harness.figures import Report

TITLE = "Material for copy on the air"
ORDER = 95


class Printed:
    """A table the tool printed as Markdown."""

    def __init__(self, title, text):
        self.title, self.text = title, text

    def markdown(self):
        return self.text.rstrip("\n")

    def rows(self):
        return []  # no goal of its own


def milliseconds(entry):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
    return entry["real_time"] * scale


def run(context):
    report = Report()
    out = os.path.join(context.folder("material"), "material.json")
    subprocess.run([context.tool("vekmc1_bench"),
                    "--benchmark_filter=Callsigns|Words|Contacts|BookWords",
                    "--benchmark_repetitions=%d" % (1 if context.quick else 5),
                    "--benchmark_report_aggregates_only=true", "--benchmark_out=" + out,
                    "--benchmark_out_format=json"], stdout=subprocess.DEVNULL, check=True)
    figures = {}
    for entry in json.load(open(out))["benchmarks"]:
        if entry.get("aggregate_name", "median") == "median":
            figures[entry["run_name"]] = entry
    calls = milliseconds(figures["Callsigns100000"])
    report.row("100,000 callsigns drawn", "< 1 s", "%.0f ms" % calls, calls < 1000)
    for name, label in (("Words100000/20", "100,000 words of lesson 20"),
                        ("Words100000/35", "100,000 words of every character")):
        report.row(label, "(in-process)", "%.0f ms" % milliseconds(figures[name]))
    contact = figures["Contacts"]["items_per_second"]
    report.row("contacts generated", "(in-process)", "%.0f a second" % contact)
    book = figures["BookWords"]["bytes_per_second"] / 1e6
    report.row("a text's words read", "(in-process)", "%.0f MB/s" % book)
    printed = subprocess.run([context.tool("callsign-distribution"), "100000", "1"], check=True,
                             capture_output=True, text=True).stdout
    heading, _, tables = printed.partition("\n\n")
    report.table(Printed("Callsigns: " + heading, tables))
    return report
