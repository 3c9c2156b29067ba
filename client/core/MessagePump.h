#pragma once
// The client's pump of the main thread's window messages: each message taken is translated and
// dispatched to its window's procedure. Main thread only.

enum class PumpResult {
    NO_MESSAGE, // the queue was empty
    DISPATCHED, // one message other than the quit message was handled
    QUIT,       // the quit message was taken: the client is to shut down
};

// Takes at most one message from the queue (any window, any message number).
PumpResult PumpOneMessage();

// Takes every waiting message; false once the quit message came, which leaves the messages behind
// it queued.
bool PumpWaitingMessages();
