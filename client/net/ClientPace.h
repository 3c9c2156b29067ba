#pragma once
// How the client's two loops pace themselves. Chosen once per run, on the command line
// (client/core/ClientOptions.h), and handed to the frame loop and the network thread.

enum class ClientPace {
    // A frame reads the keys before it publishes and draws, and its pause of at most 15 ms ends
    // early when a key goes down or an opponent record has been applied. The network thread waits
    // at most 15 ms on the socket and on a wake-up that the frame loop rings when it publishes a
    // change: a record goes out, and one that comes in is applied, at once.
    EVENTS,
    // `--pace 15`: a frame publishes before it reads the keys, so a move is drawn and offered to
    // the network in the next frame, and pauses 15 ms after drawing; the network thread sleeps
    // 15 ms before each cycle.
    FIXED_15,
};
