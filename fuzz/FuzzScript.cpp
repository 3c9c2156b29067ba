/*
 * Turns raw fuzzer input into a script of arrivals and back, so that targets and seed programs
 * share one format. Parsing makes a script of whatever bytes come, shortening or dropping an
 * incomplete last frame. Encoding writes bytes always as kind 0, though parsing takes 0 to 4.
 * Nothing here keeps state between calls.
 */
#include "fuzz/FuzzScript.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int BYTES_KINDS = 5; // header kinds 0..4 all deliver bytes
constexpr int SILENCE_KIND = 5;
constexpr int CLOSE_KIND = 6;
constexpr int RESET_KIND = 7;

int KindCode(ArrivalKind kind) {
    switch (kind) {
    case ArrivalKind::SILENCE:
        return SILENCE_KIND;
    case ArrivalKind::CLOSE:
        return CLOSE_KIND;
    case ArrivalKind::RESET:
        return RESET_KIND;
    case ArrivalKind::BYTES:
        break;
    }
    return 0;
}

// A close on connection 1 gives 1 | (6 << 1) = 13, which the parser splits into 1 and 6 again.
std::uint8_t Header(int connection, int kindCode) {
    return static_cast<std::uint8_t>((connection & 1) | (kindCode << 1));
}

} // namespace

std::vector<Arrival> ParseArrivals(const std::uint8_t* data, std::size_t size, int connections) {
    std::vector<Arrival> script;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t header = data[at++];
        Arrival arrival;
        arrival.connection = connections > 1 ? header & 1 : 0;
        const int kind = (header >> 1) & 7;
        if (kind < BYTES_KINDS) {
            // Without both length bytes the last frame is dropped; the arrivals before it stand.
            if (size - at < 2) {
                break;
            }
            // The modulo makes every 16-bit value usable, and the added 1 gives 1 to 4096: the
            // bytes 2B 03 are 811, so 812 bytes follow.
            const std::size_t length =
                (data[at] | (std::size_t{data[at + 1]} << 8)) % MAX_PIECE_BYTES + 1;
            at += 2;
            const std::size_t count = std::min(length, size - at);
            arrival.bytes.assign(data + at, data + at + count);
            at += count;
        } else {
            arrival.kind = kind == SILENCE_KIND ? ArrivalKind::SILENCE
                           : kind == CLOSE_KIND ? ArrivalKind::CLOSE
                                                : ArrivalKind::RESET;
        }
        script.push_back(std::move(arrival));
    }
    return script;
}

std::vector<std::uint8_t> EncodeArrivals(const std::vector<Arrival>& script) {
    std::vector<std::uint8_t> input;
    for (const Arrival& arrival : script) {
        if (arrival.kind != ArrivalKind::BYTES) {
            input.push_back(Header(arrival.connection, KindCode(arrival.kind)));
            continue;
        }
        // An arrival without bytes writes nothing. 5000 bytes become frames of 4096 and 904, their
        // lengths stored one lower to undo the parser's added 1.
        for (std::size_t from = 0; from < arrival.bytes.size(); from += MAX_PIECE_BYTES) {
            const std::size_t count = std::min(MAX_PIECE_BYTES, arrival.bytes.size() - from);
            const std::size_t length = count - 1;
            input.push_back(Header(arrival.connection, 0));
            input.push_back(static_cast<std::uint8_t>(length & 0xFFu));
            input.push_back(static_cast<std::uint8_t>(length >> 8));
            input.insert(input.end(), arrival.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                         arrival.bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
        }
    }
    return input;
}

std::vector<std::uint8_t> DeliveredBytes(const std::vector<Arrival>& script, int index) {
    std::vector<std::uint8_t> bytes;
    for (const Arrival& arrival : script) {
        if (arrival.connection != index) {
            continue;
        }
        // Only this connection's own end stops the count; the other's was skipped above.
        if (arrival.kind == ArrivalKind::CLOSE || arrival.kind == ArrivalKind::RESET) {
            break;
        }
        bytes.insert(bytes.end(), arrival.bytes.begin(), arrival.bytes.end());
    }
    return bytes;
}

Arrival BytesArrival(int connection, std::vector<std::uint8_t> bytes) {
    return Arrival{connection, ArrivalKind::BYTES, std::move(bytes)};
}

Arrival EventArrival(int connection, ArrivalKind kind) {
    return Arrival{connection, kind, {}};
}

std::int32_t WireWord(const std::uint8_t* record, int index) {
    const std::uint8_t* word = record + static_cast<std::ptrdiff_t>(index) * 4;
    // Widening before the shift keeps a top byte of 0x80 or more out of an int's sign bit; four FF
    // bytes give -1.
    const std::uint32_t bits = word[0] | (std::uint32_t{word[1]} << 8) |
                               (std::uint32_t{word[2]} << 16) | (std::uint32_t{word[3]} << 24);
    return static_cast<std::int32_t>(bits);
}
