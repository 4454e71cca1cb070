"""The live sound path side by side with three other Morse programs of the distribution (cw,
cwcp, qrq), each with a private sound server of its own, all measured in the same run:

- idle load: CPU time and wake-ups of all the program's threads over IDLE_SECONDS while it
  waits for a key (vekmc1 at the main menu and at a field entry, each after a note has sounded
  and its stream closed; the peers where they wait for their user), and the sound server's own
  load over the same time above what it took alone before the program started;
- key to sound: a key written to the program's terminal (the harness holds it, so it knows
  the moment to the nanosecond) to the first sample of the tone at the server, as the probe
  recording the server's output sees it leave (fragments of 1 ms);
- start-up: from the exec to the moment the program first sleeps waiting for a key with its
  first screen up, net of the same for printf;
- peak resident memory (VmHWM) once it has sounded its keys.

Medians over the rounds; the ratios, not the absolute times, are what the goals compare."""

import statistics
import time

from harness import processes
from harness.figures import Report, SideBySide, median
from harness.session import PtySession
from harness.sound_server import SoundServer
from harness.suites_common import in_parallel

TITLE = "The live sound path beside the peers"
ORDER = 60
IDLE_SECONDS = 30.0
BASELINE_SECONDS = 10.0
LAUNCHES = 5
DOWN = "\x1b[B"
FULL_SCREEN = ("cwcp", "qrq")


class Program:
    """How the harness drives one program: what it runs, how it is brought to where it waits,
    and which key makes it sound."""

    def __init__(self, name, argv, key, gap, presses, quit_keys):
        self.name, self.argv, self.key, self.gap = name, argv, key, gap
        self.presses, self.quit_keys = presses, quit_keys

    def start(self, context, server, folder):
        return PtySession(self.argv(context), dict(server.environment), cwd=folder)

    def to_idle(self, session, server):
        session.wait_for_input()
        session.wait_quiet(1.0)

    def to_keys(self, session):
        pass


class Vekmc1(Program):
    """Run as the peers are, without its trace: the harness follows it at the sound server
    (its client connected, its stream opened and closed) and at its terminal."""

    def __init__(self):
        super().__init__("vekmc1", lambda context: [context.binary], "e", 1.5, 10, "\x1b[21~")

    def start(self, context, server, folder):
        return PtySession([context.binary], dict(server.environment, VEKMC1_AUDIO="auto"),
                          cwd=folder)

    def to_idle(self, session, server):
        """A note in character learning, its stream closed after it, back to the menu. The
        note sounds with the keepalive stream on: alone, an idle null sink has mixed seconds
        ahead, and a new stream waits for it to catch up (a sink of real hardware goes back
        and mixes the new stream in at once)."""
        session.wait_for_input()
        server.wait_until(lambda: "vekmc1" in server.clients(), "vekmc1 connected")
        server.start_keepalive()
        session.press("1")
        session.press("e")
        server.wait_until(lambda: "vekmc1" in server.streams(), "the stream of E")
        server.wait_until(lambda: "vekmc1" not in server.streams(), "the stream closed")
        server.stop_keepalive()
        session.press("\x1b[20~")  # F9

    def to_field(self, session):
        session.press("2")

    def to_keys(self, session):
        session.press("\r")  # the empty sentence ends the mode
        session.press(" ")  # "Press any key to continue"
        session.press("1")


class Cwcp(Program):
    def to_keys(self, session):
        session.write(DOWN * 17 + "\r")  # the last mode, Keyboard: each key typed is sent
        session.wait_quiet(0.5)


class Qrq(Program):
    def to_idle(self, session, server):
        """Past the notice it shows once it has read its callsign base, at the callsign
        prompt."""
        session.wait_for_input()
        session.wait_quiet(0.5)
        session.write(" ")
        session.wait_quiet(0.5)
        session.wait_for_input()

    def to_keys(self, session):
        session.write("\n")  # the attempts begin: the first callsign sounds
        session.wait_quiet(1.0)
        time.sleep(self.gap)  # the first callsign is left to end before the first key


PEERS = [Program("cw", lambda context: ["cw"], "e\n", 1.5, 10, None),
         Cwcp("cwcp", lambda context: ["cwcp"], "e", 1.5, 10, None),
         Qrq("qrq", lambda context: ["qrq"], "x\n", 4.0, 6, None)]


def latencies(keys, onsets):
    """Each key to the first onset at or after it and before the next key, in ms."""
    found = []
    for index, key in enumerate(keys):
        limit = keys[index + 1] if index + 1 < len(keys) else float("inf")
        after = [time for time, _ in onsets if key - 500_000 <= time < limit]
        found.append((after[0] - key) / 1e6 if after else None)
    return found


def one_round(context, program, field=False):
    """Idle load (and, for vekmc1, at a field entry too), then key to sound and memory."""
    server = SoundServer(context, program.name)
    folder = server.directory
    result = {}
    try:
        start = server.cpu_nanoseconds()
        time.sleep(BASELINE_SECONDS)  # the server alone, for its baseline
        baseline = (server.cpu_nanoseconds() - start) / BASELINE_SECONDS
        session = program.start(context, server, folder)
        try:
            program.to_idle(session, server)
            places = ["menu", "field"] if field else ["menu"]
            for place in places:
                if place == "field":
                    program.to_field(session)
                session.wait_quiet(1.0)  # what the last key drew is all out
                load = processes.Load(session.pid, time.monotonic_ns)
                server_start, moment = server.cpu_nanoseconds(), time.monotonic_ns()
                load.start()
                time.sleep(IDLE_SECONDS)  # the measurement: the program left alone
                measured = load.stop()
                elapsed = (time.monotonic_ns() - moment) / 1e9
                extra = ((server.cpu_nanoseconds() - server_start) / elapsed - baseline) / 1e7
                result[place] = dict(measured, server=max(extra, 0.0))
            server.start_keepalive()
            probe = server.probe(folder + "/recorded.wav")
            program.to_keys(session)
            keys = []
            for _ in range(program.presses):
                keys.append(session.write(program.key))
                time.sleep(program.gap)  # a learner's pace: the last tone has ended
            result["latency"] = latencies(keys, probe.stop())
            result["memory"] = session.peak_resident_kib()
        finally:
            session.end(program.quit_keys)
    finally:
        server.stop()
    return result


def start_up(context, program_argv, environment, folder):
    """From the exec to the first wait for a key, in ms."""
    session = PtySession(program_argv, environment, cwd=folder, stamp_exec=folder + "/exec")
    try:
        waiting = session.wait_for_input()
        return (waiting - session.exec_time()) / 1e6
    finally:
        session.end()


def printf_time(context, folder):
    session = PtySession(["printf", "x"], {}, cwd=folder, stamp_exec=folder + "/exec")
    try:
        session.wait_output("x")
        return (session.first_output_time() - session.exec_time()) / 1e6
    finally:
        session.end()


def start_ups(context):
    """LAUNCHES of each program in turn, all against one server; each program's median, net
    of printf's."""
    server = SoundServer(context, "start-up")
    times = {"vekmc1": [], "vekmc1 silent": [], "printf": []}
    times.update({peer.name: [] for peer in PEERS})
    try:
        for _ in range(LAUNCHES):
            folder = context.folder("launch")
            times["printf"].append(printf_time(context, folder))
            for name, audio in (("vekmc1", "auto"), ("vekmc1 silent", "none")):
                times[name].append(start_up(context, [context.binary], dict(
                    server.environment, VEKMC1_AUDIO=audio), folder))
            for peer in PEERS:
                times[peer.name].append(start_up(context, peer.argv(context),
                                                 dict(server.environment), folder))
    finally:
        server.stop()
    printf = statistics.median(times.pop("printf"))
    return {name: statistics.median(values) - printf for name, values in times.items()}


def run(context):
    report = Report()
    rounds = []
    for _ in range(context.rounds):
        vekmc1 = Vekmc1()
        jobs = [(one_round, (context, vekmc1, True))] + [(one_round, (context, peer))
                                                        for peer in PEERS]
        results = dict(zip(["vekmc1"] + [peer.name for peer in PEERS], in_parallel(jobs)))
        results["start-up"] = start_ups(context)
        rounds.append(results)
    names = ["vekmc1"] + [peer.name for peer in PEERS]

    def over_rounds(getter):
        return {name: median([getter(r[name]) for r in rounds]) for name in names}

    table = SideBySide("vekmc1 and its peers, live sound, %d rounds" % len(rounds), names)
    idle = over_rounds(lambda r: r["menu"]["percent"])
    table.add("idle load, % of a core (vekmc1 at the menu)", idle, lambda v: "%.4f" % v,
              "<= best peer")
    field = dict(idle, vekmc1=median([r["vekmc1"]["field"]["percent"] for r in rounds]))
    table.add("idle load, % of a core (vekmc1 at a field entry)", field, lambda v: "%.4f" % v,
              "<= best peer")
    wakeups = over_rounds(lambda r: r["menu"]["wakeups"])
    table.add("wake-ups a second (vekmc1 at the menu)", wakeups, lambda v: "%.2f" % v,
              "<= best peer")
    wakeups_field = dict(wakeups,
                         vekmc1=median([r["vekmc1"]["field"]["wakeups"] for r in rounds]))
    table.add("wake-ups a second (vekmc1 at a field entry)", wakeups_field, lambda v: "%.2f" % v,
              "<= best peer")
    server = over_rounds(lambda r: r["menu"]["server"])
    table.add("sound server's load above its baseline, %", server, lambda v: "%.4f" % v,
              "<= best peer")
    all_latencies = {name: [v for r in rounds for v in r[name]["latency"]] for name in names}
    heard = {name: [v for v in values if v is not None] for name, values in all_latencies.items()}
    table.add("key to first sample at the server, median ms",
              {name: median(values) for name, values in heard.items()}, lambda v: "%.2f" % v,
              "<= best peer")
    worst = {name: max(values) if values else None for name, values in heard.items()}
    table.add("key to first sample, worst ms", worst, lambda v: "%.2f" % v, "< 10 (vekmc1)",
              met=worst["vekmc1"] is not None and worst["vekmc1"] < 10
              and len(heard["vekmc1"]) == len(all_latencies["vekmc1"]))
    table.add("keys that sounded", {name: len(heard[name]) for name in names},
              lambda v: "%d" % v, "all (%d)" % len(all_latencies["vekmc1"]),
              met=len(heard["vekmc1"]) == len(all_latencies["vekmc1"]) > 0)
    start = {name: median([r["start-up"][name] for r in rounds]) for name in names}
    silent = median([r["start-up"]["vekmc1 silent"] for r in rounds])
    table.add("start-up to the first screen, ms net of a printf", start, lambda v: "%.1f" % v,
              "-", met=None)
    table.add("start-up with the device / silent (%.1f ms)" % silent,
              {"vekmc1": start["vekmc1"] / silent}, lambda v: "%.2f" % v, "<= 1.00",
              met=start["vekmc1"] <= silent)
    memory = over_rounds(lambda r: r["memory"] / 1024)
    # Against the peers that draw a full screen too: cw writes lines and keeps no screen,
    # which a screen program's terminal library does (ncurses holds the screen three times,
    # about 170 KiB, and its code is a good part of the program's own pages). The ratio to cw
    # is in the table all the same.
    screens = [memory[name] for name in FULL_SCREEN if memory[name] is not None]
    table.add("peak resident memory, MiB", memory, lambda v: "%.2f" % v,
              "<= full-screen peers (%s)" % ", ".join(FULL_SCREEN),
              met=memory["vekmc1"] is not None and bool(screens)
              and memory["vekmc1"] <= min(screens))
    report.table(table)
    return report
