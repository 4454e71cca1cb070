"""The build under test and what the harness needs around it."""

import os
import shutil
import tempfile
import time


def find_built(build, name):
    """The executable called name anywhere in the build folder: tools are found by their target
    name, wherever their folder puts them."""
    for folder, _, files in os.walk(build):
        if name in files:
            path = os.path.join(folder, name)
            if os.access(path, os.X_OK):
                return path
    raise RuntimeError("%s was not built in %s" % (name, build))


def find_program(name):
    path = shutil.which(name)
    if path is None:
        raise RuntimeError("%s is not installed (make bench installs it)" % name)
    return path


class Context:
    """One run of the harness: the build folder, the rounds to take, and a work folder that is
    removed at the end."""

    def __init__(self, build, quick=False):
        self.build = os.path.abspath(build)
        self.quick = quick
        self.rounds = 1 if quick else 3
        self.binary = find_built(self.build, "vekmc1")
        self.work = tempfile.mkdtemp(prefix="vekmc1-bench-")
        self._counter = 0

    def tool(self, name):
        return find_built(self.build, name)

    def folder(self, name):
        """A new folder in the work folder."""
        self._counter += 1
        path = os.path.join(self.work, "%s-%d" % (name, self._counter))
        os.makedirs(path)
        return path

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)


def now_ns():
    return time.monotonic_ns()
