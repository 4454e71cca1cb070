"""What /proc says about a running process: CPU time, wake-ups, memory, and whether its main
thread waits for input."""

import os

# System calls in which a program waits for a key (x86-64 numbers): read, poll, select,
# pselect6, ppoll, epoll_wait, epoll_pwait.
_WAITING_CALLS = {"0", "7", "23", "232", "270", "271", "281"}


def _tasks(pid):
    try:
        return os.listdir("/proc/%d/task" % pid)
    except OSError:
        return []


def cpu_nanoseconds(pid):
    """Time on a CPU of all the process's threads, from schedstat."""
    total = 0
    for task in _tasks(pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as schedstat:
                total += int(schedstat.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def wakeups(pid):
    """Context switches of all the process's threads, voluntary and not: each is a wake-up."""
    total = 0
    for task in _tasks(pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except (OSError, ValueError):
            pass
    return total


class Load:
    """CPU time and wake-ups of a process between start() and stop()."""

    def __init__(self, pid, clock):
        self.pid = pid
        self.clock = clock

    def start(self):
        self.cpu, self.wakes, self.time = cpu_nanoseconds(self.pid), wakeups(self.pid), self.clock()

    def stop(self):
        elapsed = (self.clock() - self.time) / 1e9
        cpu = (cpu_nanoseconds(self.pid) - self.cpu) / 1e9
        return {"percent": cpu / elapsed * 100, "wakeups": (wakeups(self.pid) - self.wakes) / elapsed,
                "seconds": elapsed}


def peak_resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for process %d" % pid)


def waits_for_input(pid):
    """True when the main thread sleeps in a call that waits for a key."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid) as syscall:
            call = syscall.read().split()
    except (OSError, IndexError):
        return False
    if state != "S" or not call or call[0] not in _WAITING_CALLS:
        return False
    return call[0] != "0" or call[1] == "0x0"  # a read waits for input only on descriptor 0


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (OSError, IndexError):
        return False
