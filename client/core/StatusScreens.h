#pragma once
// The window outside play: the status frames drawn while a run connects and waits for its match,
// and the failure screen that holds until the player answers. Main thread only, on the run's
// device, input and window.

#include "client/core/ClientRun.h"
#include "client/core/StatusWords.h"
#include "shared/Clock.h"

#include <chrono>
#include <string>

// A status frame is drawn at most this often while a wait goes on (a changed screen at once).
constexpr std::chrono::milliseconds STATUS_FRAME_PERIOD{200};
// The failure screen holds at most this long.
constexpr std::chrono::milliseconds FAILURE_SCREEN_HOLD{15000};
// Its pause between two looks at the window and the keys.
constexpr std::chrono::milliseconds FAILURE_SCREEN_PAUSE{50};

// The pace of the status frames of one wait.
struct StatusPainter {
    bool painted = false;
    Clock::TimePoint last{};
    std::string shownTitle; // the title of the screen painted last
};

// Draws the screen on device when nothing was painted yet, when its title differs from the one
// painted last, or when STATUS_FRAME_PERIOD has passed on the clock since the last frame; else
// nothing. So a window that the system asks to repaint is drawn again within the period.
void PaintStatus(StatusPainter& painter, DeviceState& device, Clock& clock,
                 const StatusScreen& screen);

enum class FailureAnswer {
    TRY_AGAIN, // Enter (either one) was pressed
    END,       // another key was pressed, the window was closed, or the hold ran out
};

// Shows the screen and holds it, drawn again every STATUS_FRAME_PERIOD, until the player presses
// a key or closes the window, or FAILURE_SCREEN_HOLD has passed on the clock; pauses on the clock
// between its looks, and looks at most as often as the hold allows pauses, so that it ends also
// on a clock that the pauses do not move. A key held down when the screen comes is no answer until
// it is let go and pressed again. A quit message that it takes is not put back: the run ends.
FailureAnswer HoldFailureScreen(ClientRun& run, Clock& clock, const StatusScreen& screen);
