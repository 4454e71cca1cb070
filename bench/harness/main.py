"""Runs the suites, prints and writes the results, and fails naming what went wrong."""

import argparse
import importlib
import os
import pkgutil
import platform
import sys
import time
import traceback

from harness.context import Context

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def discover():
    """The suites: every module in bench/suites, in the order of its ORDER."""
    import suites
    found = []
    for module in pkgutil.iter_modules(suites.__path__):
        if not module.name.startswith("_"):
            found.append(importlib.import_module("suites." + module.name))
    return sorted(found, key=lambda suite: (suite.ORDER, suite.__name__))


def machine_line():
    model = platform.processor() or "unknown processor"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    return "%s, %d CPUs, %s %s, load %.2f, %s" % (
        model, os.cpu_count() or 0, platform.system(), platform.release(), os.getloadavg()[0],
        time.strftime("%Y-%m-%d %H:%M"))


def write_results(path, reports, rounds):
    lines = ["# Benchmark results", "",
             "Written by `make bench` (bench/run-benchmarks); figures taken more than once are "
             "medians (%d rounds)." % rounds, "", "Machine: %s" % machine_line(), "",
             "| figure | goal | measured | met |", "| --- | --- | --- | --- |"]
    for _, report in reports:
        lines += [row.markdown() for row in report.rows]
    for _, report in reports:
        for table in report.tables:
            lines += ["", "## " + table.title, "", table.markdown()]
    with open(path, "w") as results:
        results.write("\n".join(lines) + "\n")


def run(arguments):
    parser = argparse.ArgumentParser(prog="run-benchmarks", description=__doc__)
    parser.add_argument("build", help="a Release build folder")
    parser.add_argument("--quick", action="store_true", help="one round of each figure")
    parser.add_argument("--only", help="the suites to run, by module name, comma-separated")
    options = parser.parse_args(arguments)
    context = Context(options.build, options.quick)
    chosen = discover()
    if options.only:
        names = set(options.only.split(","))
        chosen = [suite for suite in chosen if suite.__name__.split(".")[-1] in names]
        if not chosen:
            parser.error("no suite is called %s" % options.only)
    print("vekmc1 benchmarks (%s)" % machine_line(), flush=True)
    reports, broken = [], []
    try:
        for suite in chosen:
            print("\n%s" % suite.TITLE, flush=True)
            try:
                reports.append((suite, suite.run(context)))
            except Exception as error:  # reported, and the run fails at the end
                traceback.print_exc()
                broken.append("%s (%s)" % (suite.__name__.split(".")[-1], error))
    finally:
        context.close()
    if not options.only:
        write_results(os.path.join(HERE, "results.md"), reports, context.rounds)
    missed = [row.figure for _, report in reports for row in report.rows if row.met is False]
    missed += [row.figure for _, report in reports for table in report.tables
               for row in table.rows() if row.met is False]
    if broken:
        print("\nrun-benchmarks: could not measure: %s" % "; ".join(broken), file=sys.stderr)
    if missed:
        print("\nrun-benchmarks: goals missed: %s" % "; ".join(missed), file=sys.stderr)
    return 2 if broken else 1 if missed else 0
