#!/usr/bin/python3
"""A client that cannot make its window says so and why, on standard output, and ends with status 1:
its display names no X server, or one that turns it away (an X server that lets in only the
holders of a cookie the client lacks). The line must reach its standard output as a pipe and as a
file, where a program's output is buffered until it is flushed or the program ends in order.

Usage: no_window_test.py --bin DIR   (DIR holds client, Config.txt and image/)
"""
import os
import re
import subprocess
import tempfile

from harness import Failure, Xvfb, check, display_env, tail, watch_process
from harness.entry import test_main

# A display number that no X server holds in this test's network namespace (a namespace of the
# test's own has none) nor on the machine (no socket file).
NOWHERE = ":%d" % next(n for n in range(7000, 7100) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
SAID = re.compile(r"cannot create the window: (\S.*)\n")
SECONDS = 60


def run_client(bin_dir, display, to_file):
    """The client on the display, its standard output a pipe or a file: (status, standard output,
    standard error)."""
    command = [os.path.join(bin_dir, "client")]
    with tempfile.TemporaryFile() as err, tempfile.TemporaryFile() as out:
        client = watch_process("client on %s" % display, subprocess.Popen(
            command, cwd=bin_dir, env=display_env(display), stdin=subprocess.DEVNULL,
            stdout=out if to_file else subprocess.PIPE, stderr=err))
        try:
            piped, _ = client.communicate(timeout=SECONDS)
        except subprocess.TimeoutExpired:
            client.kill()
            client.wait(10)
            raise Failure("the client on %s did not end within %d s" % (display, SECONDS))
        out.seek(0)
        err.seek(0)
        printed = out.read() if to_file else piped
        return client.returncode, printed.decode(errors="replace"), err.read().decode(
            errors="replace")


def expect_no_window(bin_dir, what, display):
    for to_file in (False, True):
        how = "%s, standard output to a %s" % (what, "file" if to_file else "pipe")
        status, out, err = run_client(bin_dir, display, to_file)
        said = SAID.fullmatch(out)
        check(status == 1 and said, "%s: the client ended with %s and printed %r; its standard "
              "error:\n%s" % (how, status, out, tail(err)))
        print("ok: %s: status 1, \"cannot create the window: %s\"" % (how, said.group(1)))


def run(args):
    expect_no_window(args.bin, "no X server", NOWHERE)
    refusing = Xvfb(refuse_strangers=True)
    try:
        expect_no_window(args.bin, "an X server that refuses the client", refusing.name)
    finally:
        refusing.stop()


if __name__ == "__main__":
    test_main(run)
