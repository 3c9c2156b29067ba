#!/usr/bin/python3
"""Remakes docs/replay.png, the client's window playing back a match journal: two bots play a
match on a server that journals it, and `client --replay` shows that journal under Xvfb, paused
10 s before the end. A screenshot of the real client.

Run it in a network namespace of its own, so that its server never listens on the machine's ports:

    PYTHONPATH=tests/support bash tests/support/isolated.sh \\
        /usr/bin/python3 tools/replay_picture.py --bin build/native/bin --out docs
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import time

from harness import NATIVE_AREA, Client, Server, Xvfb, end_program, start_bot, wait_until

BOT_PACE = ["--level", "3", "--moves-per-second", "30"]


def journal_a_match(bin_dir, work):
    folder = os.path.join(work, "journals")
    server = Server(bin_dir, [os.path.join(bin_dir, "server"), "--journal", folder])
    bots = []
    try:
        server.wait_for("Server is started.\n", 20)
        for seed in (11, 12):
            bots.append(start_bot([os.path.join(bin_dir, "bot")],
                                  ["--server", "127.0.0.1", "--seed", str(seed)] + BOT_PACE))
            time.sleep(0.5)
        server.wait_for("Game is over!", 300)
        return os.path.join(folder, os.listdir(folder)[0])
    finally:
        for program in bots + [server]:
            end_program(program)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=False)
    work = tempfile.mkdtemp()
    xvfb = Xvfb()
    try:
        file = journal_a_match(bin_dir, work)
        client = Client("client", [os.path.join(bin_dir, "client"), "--replay", file], bin_dir,
                        NATIVE_AREA, xvfb, work)
        try:
            client.find_window(20)
            client.focus()
            client.press("End")  # no action: the window has taken its first keys
            client.press("space")
            for _ in range(40):  # to the end, then 10 s back
                client.press("Next", hold=0.05, gap=0.05)
            client.press("Prior")
            time.sleep(1)
            path = os.path.join(args.out, "replay.png")
            client.screenshot().save(path)
            print("wrote", path)
        finally:
            client.stop()
    finally:
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
