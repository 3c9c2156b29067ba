#!/usr/bin/python3
"""Holds a TCP port of the machine's own network for as long as the process that started it runs,
and counts the connections that reach it: the test command holds the match port this way while
its tests run, since every test must use the port of a network namespace of its own. Each
connection is closed at once, so that a program that reached the machine's port by mistake ends
quickly rather than waiting for a server.

Usage: hold_port.py PORT COUNT_FILE
  Writes "held" to standard output once the port is held, or "taken" when another program holds
  it already (the port is then held as well, by that program) and ends. COUNT_FILE gets the number
  of connections taken so far after each one (0 at the start).
"""
import os
import select
import socket
import sys


def write_count(path, count):
    with open(path + ".new", "w") as f:
        f.write("%d\n" % count)
    os.replace(path + ".new", path)


def main():
    port, count_file = int(sys.argv[1]), sys.argv[2]
    parent = os.getppid()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        listener.bind(("0.0.0.0", port))
    except OSError:
        print("taken", flush=True)
        return 0
    listener.listen(16)
    count = 0
    write_count(count_file, count)
    print("held", flush=True)
    # Ends with its parent, so that a test command that was killed leaves no port held.
    while os.getppid() == parent:
        readable, _, _ = select.select([listener], [], [], 1.0)
        if readable:
            connection, _ = listener.accept()
            connection.close()
            count += 1
            write_count(count_file, count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
