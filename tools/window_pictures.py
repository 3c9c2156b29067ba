#!/usr/bin/python3
"""Remakes the pictures of the client's window outside play in docs/: docs/waiting.png, a player
connected and waiting for an opponent, and docs/failure.png, a client whose Config.txt names an
address where no server runs. Both are screenshots of the real client under Xvfb.

Run it in a network namespace of its own, so that its server never listens on the machine's ports:

    PYTHONPATH=tests/support bash tests/support/isolated.sh \\
        /usr/bin/python3 tools/window_pictures.py --bin build/native/bin --out docs
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import time

from harness import NATIVE_AREA, Client, Server, Xvfb, wait_until


def client_folder(bin_dir, work, config):
    folder = tempfile.mkdtemp(dir=work)
    shutil.copy(os.path.join(bin_dir, "client"), folder)
    shutil.copytree(os.path.join(bin_dir, "image"), os.path.join(folder, "image"))
    with open(os.path.join(folder, "Config.txt"), "w") as f:
        f.write(config)
    return folder


def shoot(bin_dir, work, xvfb, config, path):
    folder = client_folder(bin_dir, work, config)
    client = Client("client", [os.path.join(folder, "client")], folder, NATIVE_AREA, xvfb, work)
    try:
        client.find_window(20)
        # The words come with the first status frame; a frame later they are surely whole.
        wait_until(lambda: client.screenshot().getpixel((400, 200)) != (0, 0, 0), 20,
                   "the window showed nothing")
        time.sleep(1)
        client.screenshot().save(path)
        print("wrote", path)
    finally:
        client.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    subprocess.run(["ip", "link", "set", "lo", "up"], check=False)
    work = tempfile.mkdtemp()
    xvfb = Xvfb()
    server = Server(os.path.abspath(args.bin))
    try:
        server.wait_for("Server is started.", 20)
        shoot(args.bin, work, xvfb, "127.0.0.1\n", os.path.join(args.out, "waiting.png"))
        shoot(args.bin, work, xvfb, "127.0.0.1:4999\n", os.path.join(args.out, "failure.png"))
    finally:
        server.stop()
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
