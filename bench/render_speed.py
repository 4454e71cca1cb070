#!/usr/bin/env python3
"""Rendering speed: vekmc1 --render against ebook2cw, the peer that renders files, in one run.

    bench/render_speed.py BUILD_DIR [--quick] [--keep]

BUILD_DIR holds a Release build (vekmc1 at its top). One long text, the same every run, is
made long enough that each program renders an hour or more of audio from it; both render it
at the same sample rate and quality (the same MP3 bit rate; Vorbis at the peer's quality 7,
checked by the nominal rate in both files' headers), each pinned to the same quiet core, and
the table gives times real time (seconds of audio per second of wall-clock time) and
vekmc1's ratio to the peer. The audio's length is read from the files themselves. Each figure is the median of
three runs (one with --quick); --keep leaves the working folder for a look.

The goal rows render with each program's own rhythm (vekmc1: 21.84 WPM, 950 Hz, a second
after each character; ebook2cw: 25 WPM, 600 Hz); the rows marked "like rhythm" give vekmc1
the peer's speed and pitch and its shortest spacing, for comparison. Goals: WAV at least 1000
times real time on one core, and no slower than the peer for MP3 and Ogg.

Then a book of 1 MB (100 kB with --quick) in chapters under "CHAPTER N" headings, cut at them
by both: vekmc1 --chapters on every core the script may use, ebook2cw (which has one) pinned to
the quiet core, both at the peer's rhythm, rate and quality, one run each. Times real time is
the audio of all the chapters over the wall-clock time; the table also gives the files, the
seconds and the cores kept busy (CPU time over wall-clock time). Goal: at least 8 times the
peer's, for MP3 and for Ogg. On a machine shared with other work the cores are not all ours,
so the figure is noisy and low.

Exits 1 when a goal is missed, 2 when it cannot run.
"""

import os
import platform
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

TEXT_CHARACTERS = 10000


def make_text(path):
    """Words of two to eight letters, twelve to a line, lines ended by CR LF."""
    generator = random.Random(1)
    letters = "abcdefghijklmnopqrstuvwxyz"
    lines, line, size = [], [], 0
    while size < TEXT_CHARACTERS:
        word = "".join(generator.choice(letters) for _ in range(generator.randint(2, 8)))
        line.append(word)
        size += len(word) + 1
        if len(line) == 12:
            lines.append(" ".join(line))
            line = []
    if line:
        lines.append(" ".join(line))
    with open(path, "w", newline="") as text:
        text.write("\r\n".join(lines) + "\r\n")


# --- the audio's length, from the file alone ---------------------------------------------------

def wav_seconds(data):
    rate = struct.unpack_from("<I", data, data.index(b"fmt ") + 12)[0]
    at = data.index(b"data")
    return struct.unpack_from("<I", data, at + 4)[0] / 2 / rate


def flac_seconds(data):
    info = struct.unpack_from(">Q", data, 18)[0]  # rate, channels, bits, samples: 20+3+5+36 bits
    return (info & ((1 << 36) - 1)) / (info >> 44)


def ogg_seconds(data):
    last = data.rindex(b"OggS")
    granule = struct.unpack_from("<q", data, last + 6)[0]
    if b"OpusHead" in data[:200]:
        head = data.index(b"OpusHead")
        return (granule - struct.unpack_from("<H", data, head + 10)[0]) / 48000
    identification = data.index(b"\x01vorbis")
    return granule / struct.unpack_from("<I", data, identification + 12)[0]


MP3_RATES = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}
MP3_BITRATES = {3: (0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320),
                2: (0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160)}


def mp3_seconds(data):
    """Counts the layer III frames, each 1152 samples (MPEG-1) or 576 (MPEG-2 and 2.5)."""
    at = 0
    if data[:3] == b"ID3":
        size = data[6:10]
        at = 10 + (size[0] << 21 | size[1] << 14 | size[2] << 7 | size[3])
    samples, rate = 0, None
    while at + 4 <= len(data):
        header = struct.unpack_from(">I", data, at)[0]
        version = header >> 19 & 3
        if (header >> 21 != 0x7FF or version == 1 or (header >> 17 & 3) != 1
                or (header >> 10 & 3) == 3):
            at += 1
            continue
        index = header >> 12 & 15
        rate = MP3_RATES[version][header >> 10 & 3]
        bitrate = MP3_BITRATES[3 if version == 3 else 2][index] * 1000
        if bitrate == 0:
            at += 1
            continue
        padding = header >> 9 & 1
        per_frame = 1152 if version == 3 else 576
        at += per_frame // 8 * bitrate // rate + padding
        samples += per_frame
    return samples / rate if rate else 0.0


def vorbis_nominal_kbps(path):
    """The nominal bit rate in a Vorbis identification header, which the quality sets."""
    with open(path, "rb") as audio:
        data = audio.read(4096)
    at = data.find(b"\x01vorbis")
    return struct.unpack_from("<i", data, at + 20)[0] / 1000 if at >= 0 else None


def audio_seconds(path):
    with open(path, "rb") as audio:
        data = audio.read()
    for ending, reader in ((".wav", wav_seconds), (".flac", flac_seconds), (".ogg", ogg_seconds),
                           (".opus", ogg_seconds), (".mp3", mp3_seconds)):
        if path.endswith(ending):
            return reader(data)
    raise ValueError(path)


# --- running -----------------------------------------------------------------------------------

def quiet_cpu():
    """The allowed core that was idlest over half a second."""
    def idle():
        times = {}
        with open("/proc/stat") as stat:
            for line in stat:
                if line.startswith("cpu") and line[3].isdigit():
                    fields = line.split()
                    times[int(fields[0][3:])] = int(fields[4]) + int(fields[5])
        return times
    allowed = os.sched_getaffinity(0)
    before = idle()
    time.sleep(0.5)
    after = idle()
    return max(allowed, key=lambda cpu: after.get(cpu, 0) - before.get(cpu, 0))


def timed(command, folder, cpu):
    """Wall-clock and CPU seconds of one run pinned to the core, or free on every core when
    cpu is None."""
    start = time.perf_counter()
    pinned = ["taskset", "-c", str(cpu)] if cpu is not None else []
    process = subprocess.Popen(pinned + command, cwd=folder,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if status != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(command), error.strip()))
    return wall, usage.ru_utime + usage.ru_stime


class Case:
    def __init__(self, name, ending, vekmc1, peer=None, goal=None, like=False):
        self.name, self.ending, self.vekmc1, self.peer = name, ending, vekmc1, peer
        self.goal, self.like = goal, like


LIKE = ["--speed", "25", "--pitch", "600", "--spacing", "1"]
CASES = [
    Case("MP3 11025 Hz, 16 kbit/s", ".mp3", ["--rate", "11025", "--bitrate", "16"],
         ["-s", "11025", "-b", "16"]),
    Case("MP3 44100 Hz, 320 kbit/s", ".mp3", ["--rate", "44100", "--bitrate", "320"],
         ["-s", "44100", "-b", "320"]),
    Case("Ogg Vorbis 44100 Hz, quality 7", ".ogg", ["--rate", "44100", "--quality", "7"],
         ["-O", "-s", "44100"]),
    Case("WAV 48000 Hz, 16-bit", ".wav", [], goal=1000.0),
    Case("FLAC 48000 Hz", ".flac", []),
    Case("Opus 48000 Hz", ".opus", []),
    Case("MP3 11025 Hz, 16 kbit/s, like rhythm", ".mp3",
         ["--rate", "11025", "--bitrate", "16"] + LIKE, ["-s", "11025", "-b", "16"], like=True),
    Case("MP3 44100 Hz, 320 kbit/s, like rhythm", ".mp3",
         ["--rate", "44100", "--bitrate", "320"] + LIKE, ["-s", "44100", "-b", "320"], like=True),
    Case("Ogg Vorbis 44100 Hz, quality 7, like rhythm", ".ogg",
         ["--rate", "44100", "--quality", "7"] + LIKE, ["-O", "-s", "44100"], like=True),
]


# --- books across the cores ---------------------------------------------------------------

BOOK_CHARACTERS = 1_000_000
QUICK_BOOK_CHARACTERS = 100_000
BOOK_GOAL = 8.0
# Both at the peer's own rhythm and rate, given to each, so that the audio is alike: 25 WPM,
# 600 Hz, the shortest spacing, 11025 Hz.
BOOK_LIKE = ["--speed", "25", "--pitch", "600", "--spacing", "1"]
PEER_LIKE = ["-w", "25", "-f", "600"]


def make_book(path, characters):
    """Chapters of 5,000 to 25,000 characters of words (novels run at about 10,000 a chapter),
    twelve to a line ended by LF, each under a heading "CHAPTER N" between blank lines, as a
    book from a library comes; both programs cut it at the headings."""
    generator = random.Random(2)
    letters = "abcdefghijklmnopqrstuvwxyz"
    parts, size, number = [], 0, 1
    while size < characters:
        parts.append("CHAPTER %d\n\n" % number)
        number += 1
        end = size + generator.randint(5000, 25000)
        while size < end:
            line = " ".join("".join(generator.choice(letters) for _ in range(generator.randint(2, 8)))
                            for _ in range(12))
            parts.append(line + "\n")
            size += len(line) + 1
        parts.append("\n")
    with open(path, "w", newline="") as book:
        book.write("".join(parts))
    return number - 1


class BookCase:
    def __init__(self, name, ending, vekmc1, peer):
        self.name, self.ending, self.vekmc1, self.peer = name, ending, vekmc1, peer


BOOK_CASES = [
    BookCase("MP3 11025 Hz, 16 kbit/s", ".mp3", ["--rate", "11025", "--bitrate", "16"],
             ["-s", "11025", "-b", "16"]),
    BookCase("Ogg Vorbis 11025 Hz, quality 7", ".ogg", ["--rate", "11025", "--quality", "7"],
             ["-O", "-s", "11025"]),
]


def rendered(folder, ending):
    """The audio's length in all the files of the folder, and how many there are."""
    names = [name for name in os.listdir(folder) if name.endswith(ending)]
    return sum(audio_seconds(os.path.join(folder, name)) for name in names), len(names)


def measure_book(binary, peer, case, folder, cpu):
    """vekmc1 --chapters on every core, and the peer on the quiet core, on the same book: times
    real time over all the chapters, the files, the wall-clock and CPU seconds."""
    results = {}
    for who in ("vekmc1", "peer"):
        into = os.path.join(folder, who)
        os.mkdir(into)
        if who == "vekmc1":
            command = [binary, "--render", "book.txt", "--chapters",
                       "-o", os.path.join(into, "book" + case.ending)] + case.vekmc1 + BOOK_LIKE
            wall, busy = timed(command, folder, None)
        else:
            command = [peer, "-o", os.path.join(into, "ch")] + PEER_LIKE + case.peer + ["book.txt"]
            wall, busy = timed(command, folder, cpu)
        seconds, files = rendered(into, case.ending)
        nominal = None
        if case.ending == ".ogg" and files:
            nominal = vorbis_nominal_kbps(os.path.join(into, sorted(os.listdir(into))[-1]))
        results[who] = {"speed": seconds / wall, "seconds": seconds, "files": files,
                        "wall": wall, "busy": busy, "nominal": nominal}
        shutil.rmtree(into)
    return results


def describe_book(result):
    return "%.0fx (%.1f h in %d files, %.0f s, %.1f cores)" % (
        result["speed"], result["seconds"] / 3600, result["files"], result["wall"],
        result["busy"] / result["wall"])


def run_books(binary, peer, folder, cpu, quick):
    characters = QUICK_BOOK_CHARACTERS if quick else BOOK_CHARACTERS
    chapters = make_book(os.path.join(folder, "book.txt"), characters)
    print()
    print("A book of %d kB in %d chapters, at the peer's rhythm, vekmc1 --chapters on all %d "
          "cores against ebook2cw on core %d (%s, load %.2f, 1 run)"
          % (characters // 1000, chapters, len(os.sched_getaffinity(0)), cpu,
             time.strftime("%Y-%m-%d %H:%M"), os.getloadavg()[0]), flush=True)
    print("| format | vekmc1 | ebook2cw | ratio | goal | met |")
    print("| --- | --- | --- | --- | --- | --- |", flush=True)
    missed = False
    for case in BOOK_CASES:
        results = measure_book(binary, peer, case, folder, cpu)
        ours, theirs = results["vekmc1"], results["peer"]
        ratio = ours["speed"] / theirs["speed"]
        name = case.name
        if ours["nominal"] and theirs["nominal"]:
            name += " (%.0f and %.0f kbit/s nominal)" % (ours["nominal"], theirs["nominal"])
        met = "yes" if ratio >= BOOK_GOAL else "no"
        missed = missed or met == "no"
        print("| %s | %s | %s | %.2f | >= %.0fx ebook2cw | %s |"
              % (name, describe_book(ours), describe_book(theirs), ratio, BOOK_GOAL, met),
              flush=True)
    return missed


def measure(binary, peer, case, folder, cpu, runs):
    """Median times real time of vekmc1 and of the peer, with the audio's length and, for
    Vorbis, the nominal bit rate each file's header gives (equal when the quality is)."""
    results = {"vekmc1": [], "peer": []}
    seconds, nominal = {}, {}
    for _ in range(runs):
        output = os.path.join(folder, "vekmc1" + case.ending)
        wall, _ = timed([binary, "--render", "book.txt", "-o", output] + case.vekmc1, folder, cpu)
        seconds["vekmc1"] = audio_seconds(output)
        nominal["vekmc1"] = vorbis_nominal_kbps(output) if case.ending == ".ogg" else None
        results["vekmc1"].append(seconds["vekmc1"] / wall)
        os.remove(output)
        if case.peer:
            wall, _ = timed([peer, "-c", "", "-o", "peer"] + case.peer + ["book.txt"], folder, cpu)
            output = os.path.join(folder, "peer" + case.ending)
            seconds["peer"] = audio_seconds(output)
            nominal["peer"] = vorbis_nominal_kbps(output) if case.ending == ".ogg" else None
            results["peer"].append(seconds["peer"] / wall)
            os.remove(output)
    return ({who: statistics.median(values) for who, values in results.items() if values},
            seconds, nominal)


def describe(speed, seconds):
    return "%.0fx (%.2f h)" % (speed, seconds / 3600)


def main():
    arguments = sys.argv[1:]
    quick, keep = "--quick" in arguments, "--keep" in arguments
    arguments = [a for a in arguments if a not in ("--quick", "--keep")]
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(os.path.join(arguments[0], "vekmc1"))
    peer = shutil.which("ebook2cw")
    if not os.path.exists(binary) or peer is None or shutil.which("taskset") is None:
        print("render_speed: needs %s, ebook2cw and taskset" % binary, file=sys.stderr)
        return 2
    runs = 1 if quick else 3
    folder = tempfile.mkdtemp(prefix="vekmc1-render-speed-")
    try:
        make_text(os.path.join(folder, "book.txt"))
        cpu = quiet_cpu()
        print("Render speed, vekmc1 against ebook2cw (%s; %s, load %.2f, core %d, %d run%s)"
              % (time.strftime("%Y-%m-%d %H:%M"), platform.processor() or platform.machine(),
                 os.getloadavg()[0], cpu, runs, "" if runs == 1 else "s"), flush=True)
        print("| format | vekmc1 | ebook2cw | ratio | goal | met |")
        print("| --- | --- | --- | --- | --- | --- |", flush=True)
        missed = False
        for case in CASES:
            speeds, seconds, nominal = measure(binary, peer, case, folder, cpu, runs)
            ours = speeds["vekmc1"]
            name = case.name
            if nominal.get("vekmc1") and nominal.get("peer"):
                name += " (%.0f and %.0f kbit/s nominal)" % (nominal["vekmc1"], nominal["peer"])
            if case.peer:
                theirs = speeds["peer"]
                ratio = "%.2f" % (ours / theirs)
                peer_text = describe(theirs, seconds["peer"])
                goal = "(for comparison)" if case.like else ">= ebook2cw"
                met = "-" if case.like else ("yes" if ours >= theirs else "no")
            else:
                ratio, peer_text = "-", "-"
                goal = ">= %.0fx, one core" % case.goal if case.goal else "-"
                met = ("yes" if ours >= case.goal else "no") if case.goal else "-"
            missed = missed or met == "no"
            print("| %s | %s | %s | %s | %s | %s |"
                  % (name, describe(ours, seconds["vekmc1"]), peer_text, ratio, goal, met),
                  flush=True)
        if run_books(binary, peer, folder, cpu, quick):
            missed = True
        return 1 if missed else 0
    finally:
        if keep:
            print("kept %s" % folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(130)
