"""A scripted end of a match connection, for the tests that play one side of the protocol
themselves: a scripted player that connects to the server, and a scripted server (ScriptedServer)
that takes a client or a bot on and sends it what a test wants, hostile bytes too. Every receive
has a time limit, and a peer that closes is a Failure with its own message."""
import select
import socket
import struct
import time

from harness.record import RECORD_BYTES, pack_opening, unpack_record
from harness.report import Failure, check

MATCH_PORT = 3003


class ScriptedPeer:
    """One connection of the record protocol (docs/protocol.md), driven by the test."""

    def __init__(self, sock):
        self.sock = sock
        # The start of a record whose rest has not come yet (take_records).
        self.pending = b""

    @classmethod
    def connect(cls, port=MATCH_PORT, seconds=10):
        """A scripted player connected to the server on 127.0.0.1 at the port."""
        return cls(socket.create_connection(("127.0.0.1", port), timeout=seconds))

    def send(self, data):
        self.sock.sendall(data)

    def send_opening(self, speed, start_word=0):
        self.sock.sendall(pack_opening(speed, start_word))

    def receive(self, size, seconds, what="the peer"):
        """Exactly `size` bytes within the time; a Failure names `what` when the peer closes
        first or the bytes do not all come in time."""
        deadline = time.monotonic() + seconds
        data = b""
        while len(data) < size:
            left = deadline - time.monotonic()
            check(left > 0, "%s sent %d of %d bytes within %d s" % (what, len(data), size, seconds))
            if not select.select([self.sock], [], [], left)[0]:
                continue
            chunk = self.sock.recv(size - len(data))
            check(chunk, "%s closed the connection after %d of %d bytes" % (what, len(data), size))
            data += chunk
        return data

    def opening(self, seconds, what="the server"):
        """The server's opening as a player reads it: (speed byte, start word); the start word
        comes when both players are in, so `seconds` is the limit for each of the two."""
        speed = struct.unpack("<b", self.receive(1, seconds, what))[0]
        start_word = struct.unpack("<i", self.receive(4, seconds, what))[0]
        return speed, start_word

    def record(self, seconds, what="the peer"):
        """The next whole record, unpacked."""
        return unpack_record(self.receive(RECORD_BYTES, seconds, what))

    def receive_some(self, seconds, what="the peer"):
        """What one receive gives within the time: b"" when nothing came; a Failure names `what`
        when the other end has closed."""
        if not select.select([self.sock], [], [], seconds)[0]:
            return b""
        chunk = self.sock.recv(65536)
        check(chunk, "%s closed the connection" % what)
        return chunk

    def take_records(self, seconds, what="the peer"):
        """The records made whole by what one receive gives within the time, unpacked; the start
        of a record waits here for its rest."""
        self.pending += self.receive_some(seconds, what)
        whole = len(self.pending) - len(self.pending) % RECORD_BYTES
        records = [unpack_record(self.pending[at:at + RECORD_BYTES])
                   for at in range(0, whole, RECORD_BYTES)]
        self.pending = self.pending[whole:]
        return records

    def drain(self):
        """Reads and drops what has arrived, so that the other end's sends never block; False
        once the other end has closed."""
        while select.select([self.sock], [], [], 0)[0]:
            if not self.sock.recv(65536):
                return False
        return True

    def close(self, reset=False):
        """Closes the connection: an orderly close, or with reset a reset (a zero linger time
        makes close send one)."""
        if reset:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()

    def stop(self):
        """The end of a test's programs (harness.Programs): an orderly close."""
        self.close()


class ScriptedServer:
    """A listener on 127.0.0.1 at the port, in the test's own network namespace, that takes
    clients and bots on as scripted peers; closed at the end of its with block."""

    def __init__(self, port=MATCH_PORT, backlog=10):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(backlog)

    def accept(self, seconds, alive=None):
        """The next connection within the time. alive(), when given, is asked every 0.2 s and
        raises a Failure of its own once the program that should connect has ended."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if alive:
                alive()
            wait = min(0.2, max(0.0, deadline - time.monotonic()))
            if select.select([self.listener], [], [], wait)[0]:
                conn = self.listener.accept()[0]
                # Receives wait in select; this bounds the sends to a peer that reads nothing.
                conn.settimeout(20)
                return ScriptedPeer(conn)
        raise Failure("nothing connected to the scripted server within %d s" % seconds)

    def close(self):
        self.listener.close()

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()
        return False
