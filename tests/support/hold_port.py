#!/usr/bin/python3
"""Holds a TCP port of the machine's own network for as long as the process that started it runs,
and counts the connections that reach it: the test command holds the match port this way while
its tests run, since every test must use the port of a network namespace of its own. Each
connection is closed at once, so that a program that reached the machine's port by mistake ends
quickly rather than waiting for a server.

Usage: hold_port.py PORT COUNT_FILE
  Writes "held" to standard output once the port is held, or "taken" when another program holds
  it already (the port is then held as well, by that program) and ends. COUNT_FILE gets the number
  of connections taken so far from programs that the test command started (0 at the start). Each
  connection is named on standard error with the program that made it; one from a program outside
  the test command (another program of the machine's) is named and not counted.
"""
import os
import select
import socket
import sys


def write_count(path, count):
    with open(path + ".new", "w") as f:
        f.write("%d\n" % count)
    os.replace(path + ".new", path)


def socket_inode(local_port, remote_port):
    """The inode of this machine's TCP socket from local_port to remote_port on loopback or any
    address, read from /proc/net/tcp; None when it has gone."""
    try:
        with open("/proc/net/tcp") as table:
            next(table)
            for line in table:
                fields = line.split()
                local, remote = fields[1].split(":")[1], fields[2].split(":")[1]
                if int(local, 16) == local_port and int(remote, 16) == remote_port:
                    return fields[9]
    except OSError:
        pass
    return None


def owner_of(inode):
    """The pid of a process that holds the socket with this inode, or None."""
    target = "socket:[%s]" % inode
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            for fd in os.listdir("/proc/%s/fd" % pid):
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) == target:
                    return int(pid)
        except OSError:
            continue
    return None


def parent_of(pid):
    with open("/proc/%d/stat" % pid) as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[1])


def descends_from(pid, ancestor):
    while pid > 1:
        if pid == ancestor:
            return True
        try:
            pid = parent_of(pid)
        except OSError:
            return False
    return False


def command_of(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def examine(peer_port, port, test_command):
    """Whether the connection from peer_port came from a program of the test command; says on
    standard error which program made it, when that can still be found."""
    inode = socket_inode(peer_port, port)
    pid = owner_of(inode) if inode else None
    if pid is None:
        print("hold_port: a connection to port %d from a program that has gone" % port,
              file=sys.stderr, flush=True)
        return True
    ours = descends_from(pid, test_command)
    print("hold_port: a connection to port %d from pid %d (%s)%s" %
          (port, pid, command_of(pid), "" if ours else ", outside the test command: not counted"),
          file=sys.stderr, flush=True)
    return ours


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
            connection, peer = listener.accept()
            ours = examine(peer[1], port, parent)
            connection.close()
            if ours:
                count += 1
                write_count(count_file, count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
