"""The main() of every script of the harness: the end-to-end tests, the package checks and the
figures scripts. It reads the command line (the folder of the built programs, --bin, made absolute,
and the script's own options), runs the script with a log folder of its own when it keeps logs,
and ends the process with the script's status. A Failure gives status 1 after the failure report:
what every program the harness started printed, and the logs of the programs that the script
started itself (NAME.stderr in the log folder, named in args.logs, which the script may add to).

    def run(args):
        ...
    if __name__ == "__main__":
        test_main(run, options=lambda parser: parser.add_argument("--runs", type=int), logs=("bot",))
"""
import argparse
import os
import sys
import tempfile

from harness.report import Failure, report_failure


def absolute_folder(text):
    """An argparse type: a folder given on the command line, made absolute."""
    return os.path.abspath(text)


def run_with_report(run, args, logs):
    """run(args) with args.log_dir and args.logs set; its status (None is 0), or 1 after the
    failure report when it raised a Failure."""
    args.logs = list(logs or ())

    def reported(log_dir):
        args.log_dir = log_dir
        try:
            return run(args) or 0
        except Failure as failure:
            report_failure(failure, log_dir, args.logs)
            return 1
    if logs is None:
        return reported(None)
    with tempfile.TemporaryDirectory() as log_dir:
        return reported(log_dir)


def test_main(run, options=None, programs="required", logs=None):
    """Parses the command line, runs run(args) and exits with its status.
      options   a function that adds the script's own options to the argparse parser
      programs  "required", "optional" or None: whether --bin DIR, the folder of the built
                programs, is asked for (args.bin, absolute; None when not given)
      logs      None: no log folder (args.log_dir is None); else the names of the programs whose
                logs a failure report shows, in a temporary log folder that is removed after"""
    parser = argparse.ArgumentParser()
    if programs:
        parser.add_argument("--bin", required=programs == "required", type=absolute_folder)
    if options:
        options(parser)
    sys.exit(run_with_report(run, parser.parse_args(), logs))
