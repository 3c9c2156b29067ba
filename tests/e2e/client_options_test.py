#!/usr/bin/python3
"""The client's command line as a user meets it: --help prints the usage on standard output and
ends with status 0; a bad option or value is named on standard error, with the usage after it, and
ends the client with status 2 before it opens a window (the client runs without a display). The
same for client.exe under wine with --client.

Usage: client_options_test.py --bin DIR [--client CMD]   (DIR holds client, Config.txt, image/)
"""
import os
import shlex
import subprocess

from harness import Failure, check, tail, watch_process
from harness.entry import test_main

SECONDS = 120
USAGE_LINE = "usage: client [--pace 15]\n"

# (arguments, status, what standard output starts with, what standard error starts with)
CASES = [
    (["--help"], 0, USAGE_LINE, ""),
    (["-h"], 0, USAGE_LINE, ""),
    (["--pace", "16"], 2, "", "client: bad value for --pace: 16\n" + USAGE_LINE),
    (["--pace"], 2, "", "client: --pace needs a value\n" + USAGE_LINE),
    (["--fast"], 2, "", "client: unknown option --fast\n" + USAGE_LINE),
    (["--pace", "15", "--watch-nothing"], 2, "",
     "client: unknown option --watch-nothing\n" + USAGE_LINE),
]


def run_client(command, bin_dir, arguments):
    """(status, standard output, standard error) of one run, without a display."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.setdefault("WINEDEBUG", "-all")
    name = "client " + " ".join(arguments)
    client = watch_process(name, subprocess.Popen(
        command + arguments, cwd=bin_dir, env=env, stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE))
    try:
        out, err = client.communicate(timeout=SECONDS)
    except subprocess.TimeoutExpired:
        client.kill()
        client.wait(10)
        raise Failure("%s did not end within %d s" % (name, SECONDS))
    # wine hands a GUI program's output on with the line ends of Windows.
    decode = lambda data: data.decode(errors="replace").replace("\r\n", "\n")
    return client.returncode, decode(out), decode(err)


def run(args):
    command = shlex.split(args.client) if args.client else [os.path.join(args.bin, "client")]
    for arguments, status, out_start, err_start in CASES:
        got_status, out, err = run_client(command, args.bin, arguments)
        check(got_status == status and out.startswith(out_start) and err.startswith(err_start)
              and (out_start or not out) and (err_start or not err),
              "client %s: status %s (expected %d); standard output:\n%s\nstandard error:\n%s"
              % (" ".join(arguments), got_status, status, tail(out), tail(err)))
        print("ok: client %s: status %d" % (" ".join(arguments), status))


if __name__ == "__main__":
    test_main(run, options=lambda parser: parser.add_argument("--client"))
