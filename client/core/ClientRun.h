#pragma once
// What one run of the client keeps from start-up to shutdown: nothing of it is process-wide, so two
// runs could live in one process.
//
// RunClient makes one ClientRun on the main thread's stack at its start and hands its parts to the
// subsystems: the match to the rules, the frame loop, the controls and the network thread, the
// window to CreateMainWindow, the link to the connection and the network thread, the device and the
// frame clock to the graphics calls, the input to the input calls, the network thread to its start
// and stop. A fresh one is the state of a fresh process; a test starts from one the same way.

#include "client/core/ClientOptions.h"
#include "client/graphics/DeviceState.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/MatchWords.h"
#include "client/input/InputState.h"
#include "client/match/Match.h"
#include "client/net/NetworkCycle.h"
#include "client/net/NetworkThread.h"

struct ClientRun {
    ClientOptions options; // from the command line: read by the start-up, the frame loop and the
                           // network thread's start, and handed on to a new run
    Match match; // the match records, the zones and the piece draws of this run's one match
    WindowState window;
    DeviceState device; // the graphics device's state: set up by SelectRenderer and SetUpScene
    FrameClock
        frameClock; // the start banner's clock, handed the run's clock before the first frame
    InputState input;
    NetworkLink link;      // serverSocket from the connection on; the rest made as the match starts
    NetworkThread network; // started after the handshake on link, stopped first at shutdown
    MatchWords words;      // what the window says of the match beyond its wells and banners
    bool rematch = false;  // started by Enter on the result of the run before
};
