"""A private PulseAudio server for one program: a 48 kHz mono null sink (samples as floats, so
nothing is rounded on the way), its own socket and runtime folder, and ALSA routed to it, so
that programs that play through ALSA reach it too. Nothing system-wide is touched."""

import os
import signal
import subprocess
import time

from harness import processes

RATE = 48000


class SoundServer:
    def __init__(self, context, name="pulse"):
        self.context = context
        self.directory = context.folder(name)
        os.chmod(self.directory, 0o700)
        socket = os.path.join(self.directory, "native")
        with open(os.path.join(self.directory, "server.pa"), "w") as script:
            script.write(
                "load-module module-null-sink sink_name=capture rate=%d channels=1 "
                "format=%s\n"
                "load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n"
                "set-default-sink capture\nset-default-source capture.monitor\n"
                % (RATE, "float32le", socket))
        with open(os.path.join(self.directory, "asound.conf"), "w") as config:
            config.write("pcm.!default { type pulse }\nctl.!default { type pulse }\n")
        # What a program needs to find this server, and only this one.
        self.environment = {"XDG_RUNTIME_DIR": self.directory, "PULSE_SERVER": "unix:" + socket,
                            "ALSA_CONFIG_PATH": os.path.join(self.directory, "asound.conf"),
                            "HOME": self.directory}
        self._environment = dict(os.environ, **self.environment)
        self._keepalive = None
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "-F", os.path.join(self.directory, "server.pa"),
             "--exit-idle-time=-1", "--daemonize=no", "--use-pid-file=no",
             "--log-target=file:" + os.path.join(self.directory, "server.log")],
            env=self._environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.pid = self.server.pid
        deadline = time.monotonic() + 10
        while subprocess.run(["pactl", "info"], env=self._environment,
                             capture_output=True).returncode != 0:
            if time.monotonic() > deadline or self.server.poll() is not None:
                self.stop()
                raise RuntimeError("the private PulseAudio server did not start")
            time.sleep(0.05)

    def start_keepalive(self):
        """A silent stream of 10 ms latency, as a desktop's other streams would keep the sink
        running in small blocks; the same for every program measured. Returns once the sink
        has caught up: an idle null sink mixes up to two seconds ahead, and what comes in that
        time waits for the sink to reach it."""
        self._keepalive = subprocess.Popen(
            ["pacat", "--latency-msec=10", "--raw", "--format=s16le", "--rate=%d" % RATE,
             "--channels=1", "--client-name=keepalive"],
            env=self._environment, stdin=open("/dev/zero", "rb"), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while self.sink_latency_us() > 50000:
            if time.monotonic() > deadline:
                raise RuntimeError("the null sink did not catch up with its keepalive stream")
            time.sleep(0.05)

    def sink_latency_us(self):
        """How far ahead of the clock the sink has mixed."""
        listing = subprocess.run(["pactl", "list", "sinks"], env=self._environment,
                                 capture_output=True, text=True).stdout
        for line in listing.splitlines():
            if line.strip().startswith("Latency:"):
                return int(line.split()[1])
        raise RuntimeError("pactl shows no sink latency")

    def stop_keepalive(self):
        _end(self._keepalive)
        self._keepalive = None

    def clients(self):
        """The application names of the server's clients."""
        return self._names(["pactl", "list", "clients"])

    def streams(self):
        """The application names of the streams playing on the server."""
        return self._names(["pactl", "list", "sink-inputs"])

    def _names(self, command):
        listing = subprocess.run(command, env=self._environment, capture_output=True,
                                 text=True).stdout
        return [line.split("=", 1)[1].strip().strip('"') for line in listing.splitlines()
                if line.strip().startswith("application.name =")]

    def wait_until(self, condition, what, timeout=10.0):
        """Waits, looking at the server, until condition() holds."""
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise RuntimeError("the sound server never showed %s" % what)
            time.sleep(0.02)

    def probe(self, wav):
        return Probe(self, wav)

    def cpu_nanoseconds(self):
        return processes.cpu_nanoseconds(self.pid)

    def stop(self):
        self.stop_keepalive()
        _end(self.server)


class Probe:
    """Records the sink's monitor with sound-probe: the WAV file, and the time each tone's
    first sample left the server."""

    def __init__(self, server, wav):
        self.wav = wav
        self.process = subprocess.Popen([server.context.tool("sound-probe"), wav],
                                        env=server._environment, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        ready = self.process.stdout.readline()
        if ready.strip() != "ready":
            raise RuntimeError("sound-probe did not start: %s" % self.process.stderr.read())
        self.onsets = None

    def stop(self):
        """Ends the recording; the onsets as (monotonic ns, frame)."""
        self.process.send_signal(signal.SIGINT)
        output, errors = self.process.communicate(timeout=20)
        if self.process.returncode != 0:
            raise RuntimeError("sound-probe failed: %s" % errors)
        self.onsets = [(int(parts[1]), int(parts[2])) for parts in
                       (line.split() for line in output.splitlines()) if parts[:1] == ["onset"]]
        return self.onsets


def _end(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
