"""A client's next run: Enter on a decided match ends the client and starts it again, as a child
of the process that started the first run once that process is a subreaper
(prctl(PR_SET_CHILD_SUBREAPER)); the new run is found among its children and driven as the first
run was."""
import os
import signal
import subprocess
import time

from harness.programs import Client
from harness.report import watch_process

PR_SET_CHILD_SUBREAPER = 36


class PidProcess:
    """A child of this script that it did not start itself (an adopted orphan), with the part of
    subprocess.Popen's interface that Client uses."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while self.poll() is None:
            if time.monotonic() > deadline:
                raise subprocess.TimeoutExpired(str(self.pid), timeout)
            time.sleep(0.05)
        return self.returncode

    def kill(self):
        if self.poll() is None:
            os.kill(self.pid, signal.SIGKILL)


def adopted_clients(client_program, known):
    """Children of this script running the client program, other than the pids known."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in known:
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            exe = os.readlink("/proc/%s/exe" % name)
        except OSError:
            continue
        if parent == os.getpid() and exe == client_program:
            found.append(int(name))
    return found


def new_run_of(old, pid):
    """A Client object for the new run started by `old`: the same display, area and log."""
    run = Client.__new__(Client)
    run.name, run.xvfb, run.area, run.stderr_path = old.name, old.xvfb, old.area, old.stderr_path
    run.process, run.window, run.started = PidProcess(pid), None, time.monotonic()
    watch_process("%s's next run" % old.name, run.process)
    return run
