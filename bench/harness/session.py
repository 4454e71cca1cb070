"""A program in a terminal of its own.

TmuxSession runs vekmc1 in a private tmux server, so that its screen can be read; it waits on
the program's trace stamps. PtySession runs any program (vekmc1 or a peer) on a pseudo-terminal
that the harness holds itself, so that it knows to the nanosecond when a key reached the
program, and sees every byte the program writes."""

import fcntl
import os
import pty
import shlex
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

from harness import processes
from harness.trace import Trace, is_key, is_paint, is_tone

COLUMNS, ROWS = 80, 25
MENU_TEXT = "What is your choice?"
POLL_SECONDS = 0.002

# The key codes that the program stamps for tmux's key names.
_TMUX_CODES = {"Enter": 13, "Space": 32, "F9": 264 + 9, "F10": 264 + 10, "Escape": 27}


def _base_environment(extra):
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("TMUX", "LINES", "COLUMNS")}
    environment.setdefault("LANG", "C.UTF-8")
    environment["TERM"] = "xterm-256color"
    environment.update(extra or {})
    return environment


class TmuxSession:
    """vekmc1 in a private tmux server, 80 by 25, with its trace."""

    def __init__(self, context, environment=None, name="run", pipe=None):
        self.context = context
        self.directory = context.folder(name)
        self.socket = os.path.join(self.directory, "tmux")
        self.trace = Trace(os.path.join(self.directory, "trace"))
        environment = dict(environment or {})
        environment.setdefault("VEKMC1_TRACE", self.trace.path)
        command = "exec env %s %s" % (
            " ".join(shlex.quote("%s=%s" % item) for item in environment.items()),
            shlex.quote(context.binary))
        if pipe is not None:
            # The program starts only once the pane's output is piped, so the first paint
            # is counted too.
            self._tmux("new-session", "-d", "-s", "b", "-x", str(COLUMNS), "-y", str(ROWS),
                       "read _ < %s; %s" % (shlex.quote(pipe + ".go"), command))
            os.mkfifo(pipe + ".go")
            self._tmux("pipe-pane", "-o", "-t", "b", "cat >> %s" % shlex.quote(pipe))
            with open(pipe + ".go", "w") as go:
                go.write("\n")
        else:
            self._tmux("new-session", "-d", "-s", "b", "-x", str(COLUMNS), "-y", str(ROWS),
                       command)
        self.pid = int(self._tmux("display-message", "-p", "-t", "b", "#{pane_pid}").strip())
        self.trace.wait(is_paint(), what="its first paint")

    def _tmux(self, *arguments):
        result = subprocess.run(["tmux", "-S", self.socket] + list(arguments),
                                capture_output=True, text=True, env=_base_environment({}))
        if result.returncode != 0 and arguments[0] != "kill-server":
            raise RuntimeError("tmux %s failed: %s" % (arguments[0], result.stderr.strip()))
        return result.stdout

    def screen(self):
        return self._tmux("capture-pane", "-p", "-t", "b")

    def row(self, number):
        return self.screen().split("\n")[number - 1]

    def press(self, key):
        """Sends one key (a character or a tmux key name) and waits until the program has read
        it and shown the screen that follows."""
        code = _TMUX_CODES.get(key, ord(key[0]) if len(key) == 1 else None)
        after = self.trace.mark()
        if len(key) == 1:
            self._tmux("send-keys", "-t", "b", "-l", key)
        else:
            self._tmux("send-keys", "-t", "b", key)
        index, _ = self.trace.wait(is_key(code), after, what="the key %r" % key)
        self.trace.wait(lambda e: e.kind == "paint", index, what="a paint after %r" % key)

    def type(self, text):
        """Types the text; waits until the program has read every key of it."""
        after = self.trace.mark()
        self._tmux("send-keys", "-t", "b", "-l", text)
        for character in text:
            after, _ = self.trace.wait(is_key(ord(character)), after,
                                       what="the key %r" % character)
            after += 1

    def wait_screen(self, text, timeout=30.0):
        """Waits until the screen shows the text, looking after each paint."""
        deadline = time.monotonic() + timeout
        after = 0
        while True:
            if text in self.screen():
                return
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise RuntimeError("the screen never showed %r; it shows:\n%s"
                                   % (text, self.screen()))
            after, _ = self.trace.wait(lambda e: e.kind == "paint", after, remaining,
                                       "a paint showing %r" % text)
            after += 1

    def wait_last_tone_heard(self, timeout=10.0):
        """Waits until the last tone begun so far has ended and the silence after it has begun
        too, so that a device has played it out before anything cuts it short."""
        self.trace.read()
        last = max((k for k, e in enumerate(self.trace.events) if is_tone(e)), default=None)
        if last is None:
            return
        for _ in range(2):
            last, _ = self.trace.wait(lambda e: e.kind == "note" and e.number() == 0, last + 1,
                                      timeout, "the silence after the last tone")

    def leave_and_quit(self):
        """At "Press any key to continue" after a transmission: once its last tone is heard,
        back to the menu, then F10."""
        self.wait_last_tone_heard()
        self.press("Space")
        self.wait_screen(MENU_TEXT)
        self.quit()

    def wait_sound_ended(self, timeout=30.0):
        """Waits until the last note begun has played to its end and no other began. The
        audio side's stamps reach the file with the program's next stamp of its own, so the end
        is known once a paint is stamped after it (the program paints at least once a second
        while it waits)."""
        deadline = time.monotonic() + timeout
        while True:
            self.trace.read()
            notes = [e for e in self.trace.events if e.kind == "note"]
            if not notes:
                return
            end = notes[-1].time + notes[-1].number(1) * 1e9 / 48000
            self.trace.wait(lambda e: e.kind == "paint" and e.time > end, 0,
                            max(deadline - time.monotonic(), 0), "a paint after the sound")
            if [e for e in self.trace.events if e.kind == "note"][-1] is notes[-1]:
                return

    def peak_resident_kib(self):
        return processes.peak_resident_kib(self.pid)

    def quit(self, timeout=15.0, first=()):
        """F10 (after the given keys: Enter ends a field entry, where F10 acts only after it),
        then waits for the program to end."""
        if processes.alive(self.pid):
            for key in first:
                self._tmux("send-keys", "-t", "b", key)
            self._tmux("send-keys", "-t", "b", "F10")
        deadline = time.monotonic() + timeout
        while processes.alive(self.pid):
            if time.monotonic() > deadline:
                raise RuntimeError("vekmc1 did not end within %.0f s of F10" % timeout)
            time.sleep(POLL_SECONDS)
        self.close()

    def close(self):
        self._tmux("kill-server")


# Writes the monotonic time and becomes the program: the moment of the exec, for start-up.
_LAUNCHER = ("import os,sys,time;"
             "open(sys.argv[1],'w').write(str(time.monotonic_ns()));"
             "os.execvp(sys.argv[2],sys.argv[2:])")


class PtySession:
    """A program on a pseudo-terminal of the harness's own, 80 by 25. With stamp_exec, a
    launcher writes the time just before it becomes the program (exec_time)."""

    def __init__(self, argv, environment=None, cwd=None, stamp_exec=None):
        self.argv = list(argv)
        self._stamp = stamp_exec
        if stamp_exec is not None:
            argv = [sys.executable, "-c", _LAUNCHER, stamp_exec] + self.argv
        self.argv_run = list(argv)
        self.chunks = []  # (monotonic ns, bytes) as they were read
        self._lock = threading.Lock()
        environment = _base_environment(environment)
        self.started = time.monotonic_ns()
        pid, self.master = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
                if cwd:
                    os.chdir(cwd)
                os.execvpe(self.argv_run[0], self.argv_run, environment)
            finally:
                os._exit(127)
        self.pid = pid
        self.status = None
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self._lock:
                self.chunks.append((time.monotonic_ns(), data))

    def exec_time(self):
        deadline = time.monotonic() + 10
        while True:
            try:
                with open(self._stamp) as stamp:
                    text = stamp.read()
                if text:
                    return int(text)
            except FileNotFoundError:
                pass
            if time.monotonic() > deadline:
                raise RuntimeError("the launcher of %s stamped no time" % self.argv[0])
            time.sleep(POLL_SECONDS)

    def first_output_time(self):
        with self._lock:
            return self.chunks[0][0] if self.chunks else None

    def output(self):
        with self._lock:
            return b"".join(data for _, data in self.chunks)

    def write(self, data):
        """Hands the bytes to the program's terminal; the time just before, in ns."""
        if isinstance(data, str):
            data = data.encode()
        moment = time.monotonic_ns()
        os.write(self.master, data)
        return moment

    def wait_output(self, text, timeout=20.0):
        if isinstance(text, str):
            text = text.encode()
        deadline = time.monotonic() + timeout
        while text not in self.output():
            if not processes.alive(self.pid):
                self._reader.join(timeout=1)  # what it wrote before it ended is read out
                if text in self.output():
                    return
                raise RuntimeError("%s ended without writing %r" % (self.argv[0], text))
            if time.monotonic() > deadline:
                raise RuntimeError("%s never wrote %r" % (self.argv[0], text))
            time.sleep(POLL_SECONDS)

    def wait_for_input(self, timeout=20.0, poll=0.0002):
        """Waits until the program sleeps waiting for a key; the time it was first seen so."""
        deadline = time.monotonic() + timeout
        while not processes.waits_for_input(self.pid):
            if time.monotonic() > deadline or not processes.alive(self.pid):
                raise RuntimeError("%s never waited for a key" % self.argv[0])
            time.sleep(poll)
        return time.monotonic_ns()

    def press(self, key, timeout=20.0):
        """Writes a key that changes the screen, and waits until the program has redrawn it
        and sleeps waiting for the next."""
        with self._lock:
            seen = len(self.chunks)
        moment = self.write(key)
        deadline = time.monotonic() + timeout
        while True:
            with self._lock:
                if len(self.chunks) > seen:
                    break
            if time.monotonic() > deadline:
                raise RuntimeError("%s drew nothing after %r" % (self.argv[0], key))
            time.sleep(POLL_SECONDS)
        self.wait_quiet(0.2)
        self.wait_for_input()
        return moment

    def wait_quiet(self, seconds=0.3, timeout=20.0):
        """Waits until the program has written nothing for the given time."""
        deadline = time.monotonic() + timeout
        while True:
            with self._lock:
                last = self.chunks[-1][0] if self.chunks else self.started
            if time.monotonic_ns() - last >= seconds * 1e9:
                return
            if time.monotonic() > deadline:
                raise RuntimeError("%s never went quiet" % self.argv[0])
            time.sleep(0.01)

    def peak_resident_kib(self):
        return processes.peak_resident_kib(self.pid)

    def end(self, keys=None, timeout=5.0):
        """Ends the program: the given keys first (its own way out), then SIGTERM, SIGKILL."""
        if keys is not None and processes.alive(self.pid):
            self.write(keys)
            if self._reaped(timeout):
                return self.status
        for ending in (signal.SIGTERM, signal.SIGKILL):
            if self._reaped(0):
                break
            os.kill(self.pid, ending)
            if self._reaped(timeout):
                break
        return self.status

    def _reaped(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            if self.status is None:
                pid, status = os.waitpid(self.pid, os.WNOHANG)
                if pid == self.pid:
                    self.status = os.waitstatus_to_exitcode(status)
            if self.status is not None:
                try:
                    os.close(self.master)
                except OSError:
                    pass
                self._reader.join(timeout=1)
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(POLL_SECONDS)
