"""What every test of the harness shares: its failure, the checks and bounded waits that raise it,
and the failure report that shows what every program the test started printed, and how the test's
programs stood when it failed: each one's state or exit status, the windows of its X displays and
a stack of every program still running."""
import os
import shutil
import subprocess
import sys
import time


class Failure(Exception):
    """A test's failure. Raised where the test finds it, before the test's clean-up ends its
    programs: the first one since the last report takes the scene (see take_scene) there."""

    def __init__(self, *args):
        super().__init__(*args)
        global failure_scene
        if failure_scene is None:
            try:
                failure_scene = (take_scene(), program_outputs())
            except Exception as error:  # the failure itself must still be raised and reported
                failure_scene = ("--- the scene of the failure could not be taken: %r" % error, {})


def check(condition, message):
    if not condition:
        raise Failure(message)


# Every program this harness starts, as (name, a function that gives its output so far): a failure
# report shows the end of each.
started_programs = []
# Every process this harness or a test started and wants named in a failure report, as (name, a
# subprocess.Popen or anything with its pid and poll()); and the X displays started, as (name, the
# X server's process).
started_processes = []
started_displays = []
# The scene of the first failure since the last report and what the programs had printed then, or
# None.
failure_scene = None
# The limits of the scene's commands, and of the frames of each thread's stack.
STACK_SECONDS, WINDOWS_SECONDS, STACK_FRAMES = 30, 10, 40


def watch_process(name, process):
    """Names a process that the test started in its failure reports: there it shows as running or
    with its exit status."""
    started_processes.append((name, process))
    return process


def tail(text, lines=50):
    """The last lines of a program's output, for a failure report."""
    return "\n".join(text.rstrip("\n").split("\n")[-lines:])


def poll_until(predicate, seconds, step=0.1):
    """The first true value of predicate(), looked at every step for at most the time; None when
    it stayed false."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def wait_until(predicate, seconds, what, step=0.1):
    """The first true value of predicate(), as poll_until; a Failure (what) when it stayed false."""
    value = poll_until(predicate, seconds, step)
    if not value:
        raise Failure(what)
    return value


def stop_process(process, seconds=10):
    """Asks a program to end (SIGTERM) and waits for it; kills it when it has not ended in time."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(seconds)


def process_table():
    """Every process on this machine that /proc shows: pid to (parent pid, state, command line)."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % name, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        table[int(name)] = (int(fields[1]), fields[0], command)
    return table


def descendants(table, root):
    """The pids of root's children, theirs and so on, parents first."""
    found, queue = [], [root]
    while queue:
        parent = queue.pop(0)
        children = sorted(pid for pid, (ppid, _, _) in table.items() if ppid == parent)
        found += children
        queue += children
    return found


def run_for_report(command, seconds):
    """A command's output for a report, or why there is none."""
    try:
        result = subprocess.run(command, capture_output=True, text=True, errors="replace",
                                timeout=seconds, stdin=subprocess.DEVNULL)
    except (OSError, subprocess.TimeoutExpired) as error:
        return "(%s: %s)" % (command[0], error)
    return (result.stdout + result.stderr).rstrip("\n") or "(%s printed nothing)" % command[0]


def stack_command(pid):
    """A command that prints the stack of every thread of the process, without stopping it for
    longer than that takes: eu-stack (elfutils), else gdb."""
    if shutil.which("eu-stack"):
        return ["eu-stack", "-p", str(pid), "-n", str(STACK_FRAMES)]
    return ["gdb", "-batch", "-nx", "-p", str(pid), "-ex", "thread apply all bt %d" % STACK_FRAMES]


def take_scene():
    """How the test's programs stand now, as text: each process that the test named
    (watch_process) running or with its exit status, every process that descends from this one,
    the windows of each X display the test started that still runs (xwininfo), and the stack of
    every program still running."""
    lines = ["--- the test's processes at the failure:"]
    for name, process in started_processes:
        try:
            status = process.poll()
        except OSError as error:  # a process that another waiter has reaped
            status = "unknown (%s)" % error
        lines.append("  %s (pid %d): %s" % (name, process.pid, "runs" if status is None else
                                               "ended with status %s" % status))
    table = process_table()
    running = [pid for pid in descendants(table, os.getpid()) if table[pid][1] != "Z"]
    for pid in descendants(table, os.getpid()):
        ppid, state, command = table[pid]
        lines.append("  pid %d (child of %d, state %s): %s" % (pid, ppid, state, command))
    for name, server in started_displays:
        if server.poll() is not None:
            continue
        lines.append("--- the windows of the display %s:" % name)
        lines.append(run_for_report(["xwininfo", "-display", name, "-root", "-tree"],
                                    WINDOWS_SECONDS))
    for pid in running:
        lines.append("--- the stack of pid %d (%s):" % (pid, table[pid][2]))
        lines.append(run_for_report(stack_command(pid), STACK_SECONDS))
    return "\n".join(lines)


def program_outputs():
    """What each program in started_programs has printed so far, by name; None for one whose output
    cannot be read."""
    outputs = {}
    for name, output in started_programs:
        try:
            outputs[name] = output()
        except OSError:
            outputs[name] = None
    return outputs


def report_failure(failure, log_dir=None, names=()):
    """Prints the failure, the scene that its first Failure took (or one taken now), and the end of
    what each program printed: every program this harness started (the server, the clients with
    their standard output and standard error, the X servers), and the logs of the named programs
    that the test started itself (NAME.stderr in the log folder)."""
    global failure_scene
    print("FAILED: %s" % failure, file=sys.stderr)
    scene, then = failure_scene or (take_scene(), {})
    failure_scene = None
    print(scene, file=sys.stderr)
    reported = set()
    for name, output in started_programs:
        reported.add(name)
        try:
            text = output()
        except OSError as error:
            # A log that the test's clean-up removed: as it was at the failure.
            text = then.get(name) or "(its output cannot be read: %s)" % error
        print("--- %s printed (last 50 lines):\n%s" % (name, tail(text) or "(nothing)"), file=sys.stderr)
    for name in names:
        path = os.path.join(log_dir, name + ".stderr") if log_dir else None
        if name not in reported and path and os.path.exists(path):
            with open(path, "rb") as f:
                text = f.read().decode(errors="replace")
            print("--- %s printed (last 50 lines):\n%s" % (name, tail(text) or "(nothing)"), file=sys.stderr)
