"""The measurements of `make bench`, one module each, run in the order of their ORDER.

A suite is a module here with
    TITLE   a heading for its part of the output;
    ORDER   a number that places it among the others (10, 20, ... leave room between);
    run(context) -> harness.figures.Report
        rows for the main table (figure, goal, measured, met) and any side-by-side tables.
It starts what it needs (sessions, sound servers, files in context.folder(...)) and stops it
again; an exception fails the run, naming the suite. A new measurement is a new module here;
nothing else needs to know of it. `bench/run-benchmarks BUILD --only NAME` runs one suite.
"""
