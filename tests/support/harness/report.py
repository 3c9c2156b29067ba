"""What every test of the harness shares: its failure, the checks and bounded waits that raise it,
and the failure report that shows what every program the test started printed."""
import os
import subprocess
import sys
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# Every program this harness starts, as (name, a function that gives its output so far): a failure
# report shows the end of each.
started_programs = []


def tail(text, lines=50):
    """The last lines of a program's output, for a failure report."""
    return "\n".join(text.rstrip("\n").split("\n")[-lines:])


def wait_until(predicate, seconds, what, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise Failure(what)


def stop_process(process, seconds=10):
    """Asks a program to end (SIGTERM) and waits for it; kills it when it has not ended in time."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(seconds)


def report_failure(failure, log_dir=None, names=()):
    """Prints the failure and the end of what each program printed: every program this harness
    started (the server, the clients with their standard output and standard error, the X
    servers), and the logs of the named programs that the test started itself (NAME.stderr in the
    log folder)."""
    print("FAILED: %s" % failure, file=sys.stderr)
    reported = set()
    for name, output in started_programs:
        reported.add(name)
        try:
            text = output()
        except OSError as error:
            text = "(its output cannot be read: %s)" % error
        print("--- %s printed (last 50 lines):\n%s" % (name, tail(text) or "(nothing)"), file=sys.stderr)
    for name in names:
        path = os.path.join(log_dir, name + ".stderr") if log_dir else None
        if name not in reported and path and os.path.exists(path):
            with open(path, "rb") as f:
                text = f.read().decode(errors="replace")
            print("--- %s printed (last 50 lines):\n%s" % (name, tail(text) or "(nothing)"), file=sys.stderr)
