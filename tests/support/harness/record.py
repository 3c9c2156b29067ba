"""The bytes a player and the server exchange, as the tests write and read them (docs/protocol.md):
the opening, a signed speed byte and a 32-bit start word from the server, then records of 812 bytes
both ways, 203 little-endian 32-bit words: the zone id, the 200 cells of the well (a piece type 0..6
or EMPTY), whether it changed, and the result."""
import collections
import struct

RECORD_BYTES = 812
WELL_CELLS = 200
EMPTY = 255
PLAYING, WON, LOST = 0, 1, 2

_RECORD = struct.Struct("<203i")
_OPENING = struct.Struct("<bi")

Record = collections.namedtuple("Record", "zone_id cells changed result")


def pack_record(cells=None, result=PLAYING, zone_id=0, changed=1):
    """A record of the 200 cells given (an empty well when none are), any 32-bit values."""
    cells = [EMPTY] * WELL_CELLS if cells is None else list(cells)
    return _RECORD.pack(zone_id, *cells, changed, result)


def unpack_record(data):
    """The words of one whole record; cells is a tuple of 200."""
    words = _RECORD.unpack(data)
    return Record(words[0], words[1:1 + WELL_CELLS], words[1 + WELL_CELLS], words[2 + WELL_CELLS])


def pack_opening(speed, start_word=0):
    """The server's opening: the speed byte (-128..127) and the start word."""
    return _OPENING.pack(speed, start_word)
