#!/usr/bin/python3
"""Watchers of the real server on 127.0.0.1:3003 (server --matches 2), with raw sockets as clients.

Two players open a match; a third client connects and sends the watch hello. Each record player 1
sends reaches player 2 unchanged, and the watcher's frames carry it: the watcher's last frame is a
match frame with player 1's last record. Both players leave; the watcher is sent a seat frame, then
the speed byte; a fourth client becomes player 2, and both get the start word.

Usage: watchers_program_test.py --bin DIR
  DIR holds server. Every wait is bounded; the script fails with a message on the first broken
  expectation, with what the server printed. Run it inside a network namespace of its own, as
  CTest does.
"""
import os
import socket
import struct
import time

from harness import Failure, Server, check, end_program
from harness.entry import test_main

PORT = 3003
FRAME_BYTES = 1632
RECORD_BYTES = 812
LIMIT_SECONDS = 10
WATCH_THEN_PLAY_HELLO = b"TWWATCH\x01"


def connect():
    deadline = time.monotonic() + LIMIT_SECONDS
    while time.monotonic() < deadline:
        try:
            peer = socket.create_connection(("127.0.0.1", PORT), timeout=LIMIT_SECONDS)
            peer.settimeout(LIMIT_SECONDS)
            return peer
        except OSError:
            time.sleep(0.05)
    raise Failure("no connection to the server within %d s" % LIMIT_SECONDS)


def receive(peer, count, what):
    data = b""
    while len(data) < count:
        try:
            piece = peer.recv(count - len(data))
        except socket.timeout:
            raise Failure("%s: %d of %d bytes within %d s" % (what, len(data), count, LIMIT_SECONDS))
        if not piece:
            raise Failure("%s: the connection ended after %d of %d bytes" % (what, len(data), count))
        data += piece
    return data


def record(seed):
    """A record whose cells are all seed % 7, changed 1, playing."""
    return struct.pack("<203i", 0, *([seed % 7] * 200), 1, 0)


EMPTY = struct.pack("<203i", 0, *([255] * 200), 0, 0)


def watch_then_play(bin_dir):
    server = Server(bin_dir, [os.path.join(bin_dir, "server"), "--matches", "2"])
    peers = []
    try:
        server.wait_for("Server is started.\n", LIMIT_SECONDS)
        player1 = connect()
        peers.append(player1)
        check(receive(player1, 1, "player 1's speed byte") == b"\0", "speed byte 0")
        player2 = connect()
        peers.append(player2)
        check(receive(player2, 1, "player 2's speed byte") == b"\0", "speed byte 0")
        check(receive(player1, 4, "player 1's start word") == b"\0" * 4, "start word 0")
        check(receive(player2, 4, "player 2's start word") == b"\0" * 4, "start word 0")
        server.wait_for("Game Start!\n", LIMIT_SECONDS)

        watcher = connect()
        peers.append(watcher)
        watcher.sendall(WATCH_THEN_PLAY_HELLO)
        # Player 1 sends until the watcher has had a frame: the relay takes newcomers in at the
        # start of its cycles.
        seed = 0
        first = None
        for seed in range(1, 200):
            player1.sendall(record(seed))
            check(receive(player2, RECORD_BYTES, "player 2's record") == record(seed),
                  "player 2 is sent player 1's record %d unchanged" % seed)
            check(receive(player1, RECORD_BYTES, "player 1's record") == EMPTY,
                  "player 1 is sent player 2's empty record")
            watcher.settimeout(0.05)
            try:
                first = watcher.recv(FRAME_BYTES)
            except socket.timeout:
                first = None
            watcher.settimeout(LIMIT_SECONDS)
            if first:
                break
        check(first, "the watcher had a frame within 200 records")
        last = first + receive(watcher, FRAME_BYTES - len(first), "the watcher's first frame")
        check(last[:8] == b"TWWF\x01\x01\x01\x01", "a match frame, place 1, 1 watcher: %r" % last[:8])
        # One more record: the watcher's next frame carries it, as player 2 got it.
        player1.sendall(record(seed + 1))
        check(receive(player2, RECORD_BYTES, "player 2's record") == record(seed + 1),
              "player 2 is sent the last record unchanged")
        frame = b""
        for _ in range(5):
            frame = receive(watcher, FRAME_BYTES, "the watcher's frame")
            if frame[8:8 + RECORD_BYTES] == record(seed + 1):
                break
        check(frame[8:8 + RECORD_BYTES] == record(seed + 1) and frame[8 + RECORD_BYTES:] == EMPTY,
              "the watcher is sent both players' last records")

        player1.close()
        player2.close()
        kinds = []
        for _ in range(10):
            frame = receive(watcher, FRAME_BYTES, "the watcher's frames after the leave")
            kinds.append(frame[5])
            if frame[5] == 3:
                break
        check(kinds[-1] == 3, "the watcher is given its seat: frame kinds %r" % kinds)
        check(receive(watcher, 1, "the seated watcher's speed byte") == b"\0", "speed byte 0")
        fourth = connect()
        peers.append(fourth)
        check(receive(fourth, 1, "the fourth client's speed byte") == b"\0", "speed byte 0")
        check(receive(watcher, 4, "the seated watcher's start word") == b"\0" * 4, "start word 0")
        check(receive(fourth, 4, "the fourth client's start word") == b"\0" * 4, "start word 0")
        print("a watcher saw %d records relayed live, then played the next match" % (seed + 1))
    finally:
        for peer in peers:
            peer.close()
        end_program(server)


def run(args):
    watch_then_play(args.bin)


if __name__ == "__main__":
    test_main(run)
