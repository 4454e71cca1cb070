#!/usr/bin/env python3
"""Times `vekmc1 --progress` on a long history: writes a progress file of 10,000 sessions
(lessons climbing, every character of the lesson with its counts and a few confusions), then
runs the report on it, piped and on a pseudo-terminal, and prints the fastest of the runs.

    bench/progress_report.py BUILD-FOLDER [--sessions N] [--runs N] [--keep FOLDER]
"""

import argparse
import datetime
import os
import pty
import random
import subprocess
import sys
import tempfile
import time

KOCH = "KMURESNAPTLWIJZFOYVG5Q92H38B47C1D60X"
HEADER = "vekmc1 progress 1"


def checksum(text):
    value = 2166136261
    for byte in text.encode():
        value ^= byte
        value = (value * 16777619) & 0xFFFFFFFF
    return value


def session_line(number, lesson, rng, accuracy=0.9):
    characters = KOCH[: lesson + 1]
    counts = {}
    confusions = {}
    for _ in range(100):
        sent = rng.choice(characters)
        entry = counts.setdefault(sent, [0, 0, 0])
        entry[0] += 1
        outcome = rng.random()
        if outcome < accuracy:
            entry[1] += 1
        elif outcome < (1 + accuracy) / 2:
            entry[2] += 1
        else:
            typed = rng.choice([c for c in characters if c != sent])
            confusions[(sent, typed)] = confusions.get((sent, typed), 0) + 1
    sent = sum(c[0] for c in counts.values())
    right = sum(c[1] for c in counts.values())
    # Three sessions a day.
    when = datetime.datetime(2026, 1, 1, 8) + datetime.timedelta(hours=8 * number)
    stamp = when.strftime("%Y-%m-%dT%H:%M:%S+0000")
    chars = ",".join("%s:%d:%d:%d" % (c, *counts[c]) for c in sorted(counts))
    confused = ",".join("%s>%s:%d" % (a, b, n) for (a, b), n in sorted(confusions.items())) or "-"
    body = ("%s lesson=%d sent=%d right=%d seconds=%.1f wpm=%.1f chars=%s confusions=%s extra=%d"
            % (stamp, lesson, sent, right, 300 + rng.random() * 30, 12 + rng.random() * 2, chars,
               confused, rng.randrange(3)))
    return "%s check=%08x\n" % (body, checksum(body))


def write_history(folder, sessions):
    rng = random.Random(1)
    with open(os.path.join(folder, "progress"), "w") as out:
        out.write(HEADER + "\n")
        for number in range(sessions):
            out.write(session_line(number, min(35, 1 + number * 35 // sessions), rng))


def run_piped(binary, environment):
    start = time.perf_counter()
    subprocess.run([binary, "--progress"], env=environment, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def run_on_terminal(binary, environment):
    start = time.perf_counter()
    pid, descriptor = pty.fork()
    if pid == 0:
        os.execve(binary, [binary, "--progress"], environment)
    while True:
        try:
            if not os.read(descriptor, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--sessions", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keep", help="write the history here and leave it")
    arguments = parser.parse_args()
    binary = os.path.join(arguments.build, "vekmc1")
    if not os.path.exists(binary):
        binary = os.path.join(arguments.build, "vekmc1")
    folder = arguments.keep or tempfile.mkdtemp(prefix="vekmc1-progress-bench-")
    os.makedirs(folder, exist_ok=True)
    write_history(folder, arguments.sessions)
    size = os.path.getsize(os.path.join(folder, "progress"))
    environment = dict(os.environ, VEKMC1_STATE=folder, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    piped = min(run_piped(binary, environment) for _ in range(arguments.runs))
    terminal = min(run_on_terminal(binary, environment) for _ in range(arguments.runs))
    print("progress report, %d sessions (%.1f MB): piped %.1f ms, on a terminal %.1f ms "
          "(goal: well under 1000 ms)" % (arguments.sessions, size / 1e6, piped * 1000,
                                          terminal * 1000))
    if not arguments.keep:
        os.remove(os.path.join(folder, "progress"))
        os.rmdir(folder)
    return 0 if max(piped, terminal) < 1.0 else 1


if __name__ == "__main__":
    sys.exit(main())
