"""The players of a test's match and their end: the bot started and finished, the server with
player 1's client connected on a display of its own, and every program of a test ended together
however the test went."""
import subprocess

from harness.programs import Client, Server
from harness.report import Failure, check, tail, watch_process
from harness.screen import NATIVE_AREA
from harness.xdisplay import Xvfb


def start_bot(command, options=(), cwd=None, stdout=subprocess.PIPE, stderr=subprocess.PIPE):
    """The bot program (a command line) with its options; its standard output and standard error go
    to pipes that finish_bot reads, or to the files given."""
    return watch_process("bot", subprocess.Popen(list(command) + list(options), cwd=cwd,
                                                 stdin=subprocess.DEVNULL, stdout=stdout,
                                                 stderr=stderr))


def finish_bot(bot, seconds, name, quiet=False):
    """Waits for a bot started with pipes to end by itself within the time, with status 0 and, when
    quiet, nothing on standard error; its standard output and standard error as text, Windows line
    ends (a bot under wine) made plain. A bot that has not ended in time is killed, and the failure
    shows what it printed."""
    try:
        out, err = bot.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        bot.kill()
        out, err = bot.communicate()
        raise Failure("%s did not end within %d s; its standard output:\n%s\nits standard error:\n%s"
                      % (name, seconds, tail(out.decode(errors="replace")),
                         tail(err.decode(errors="replace"))))
    out, err = (text.decode(errors="replace").replace("\r\n", "\n") for text in (out, err))
    check(bot.returncode == 0, "%s ended with status %s: %s" % (name, bot.returncode, err))
    check(not quiet or err == "", "%s complained: %s" % (name, err))
    return out, err


def end_program(program):
    """Ends one program of a test if it still runs: a harness object by its stop() (a client, the
    server, an X server, a wine prefix's server), a process that the test started itself by a
    kill. None is nothing to end."""
    if program is None:
        return
    if isinstance(program, subprocess.Popen):
        if program.poll() is None:
            program.kill()
            program.wait(10)
    else:
        program.stop()


class Programs:
    """Every program a test starts, added as it starts them, and ended together at the end of its
    with block, the last started first, whether the test passed or failed:

        with Programs() as programs:
            server = programs.add(Server(bin_dir))
    """

    def __init__(self):
        self.started = []

    def add(self, program):
        self.started.append(program)
        return program

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        for program in reversed(self.started):
            end_program(program)
        return False


def serve_player_one(programs, bin_dir, command, work_dir, log_dir, seconds, wine_prefix=None,
                     name="player1"):
    """The server of bin_dir started, and player 1's client (the command, run from work_dir) on an
    X display of its own, connected to it; each waited for at most `seconds`. Each is added to
    programs as it starts. (server, xvfb, client)."""
    xvfb = programs.add(Xvfb())
    server = programs.add(Server(bin_dir))
    server.wait_for("Server is started.\n", seconds)
    client = programs.add(Client(name, command, work_dir, NATIVE_AREA, xvfb, log_dir,
                                 wine_prefix))
    server.wait_for("Player 1 is Connected\n", seconds)
    return server, xvfb, client
