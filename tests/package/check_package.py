#!/usr/bin/python3
"""The Windows ZIP as a player meets it: unpacked into an empty folder, it holds the two programs,
Config.txt, the three pictures and the read-me with Windows line ends, and no runtime DLL; and
server.exe, started from there under wine with nothing else beside it, says that it listens.

Usage: check_package.py --zip FILE --wine PATH [--start-seconds S]
Every wait is bounded; the script fails with a message on the first broken expectation.
"""
import argparse
import os
import select
import subprocess
import sys
import tempfile
import time
import zipfile

FOLDER = "twin-wells-windows"
EXPECTED = ["server.exe", "client.exe", "Config.txt", "README-windows.txt",
            "image/background.bmp", "image/blocks.bmp", "image/state.bmp"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check_contents(folder):
    for name in EXPECTED:
        if not os.path.isfile(os.path.join(folder, name)):
            fail("the package lacks " + name)
    dlls = [name for name in os.listdir(folder) if name.lower().endswith(".dll")]
    if dlls:
        fail("the package carries runtime DLLs: " + ", ".join(dlls))
    with open(os.path.join(folder, "README-windows.txt"), "rb") as readme:
        text = readme.read()
    if b"\r\n" not in text or b"\n" in text.replace(b"\r\n", b""):
        fail("README-windows.txt does not end every line with CR LF")


def read_first_line(server, seconds):
    """The server's first line within the time, or what it wrote until then. Only the first line
    is the package's concern: whether the port is free is not."""
    deadline = time.monotonic() + seconds
    output = b""
    while b"\n" not in output and time.monotonic() < deadline:
        ready, _, _ = select.select([server.stdout], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(server.stdout.fileno(), 4096)
        if not chunk:
            break
        output += chunk
    return output.split(b"\n")[0] + b"\n" if b"\n" in output else output


def check_server_starts(folder, wine, seconds):
    env = dict(os.environ, WINEDEBUG="-all")
    server = subprocess.Popen([wine, "server.exe"], cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    try:
        first = read_first_line(server, seconds)
    finally:
        server.kill()
        server.wait(timeout=30)
    if first != b"Server is started.\r\n":
        fail("server.exe from the package did not start: %r" % first)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--start-seconds", type=float, default=60.0)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="package-check-") as work:
        with zipfile.ZipFile(args.zip) as archive:
            archive.extractall(work)
        folder = os.path.join(work, FOLDER)
        check_contents(folder)
        check_server_starts(folder, args.wine, args.start_seconds)
    print("package ok")


if __name__ == "__main__":
    main()
