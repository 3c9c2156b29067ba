// The window outside play: see StatusScreens.h.
#include "client/core/StatusScreens.h"

#include "client/core/MessagePump.h"
#include "client/graphics/TextFrame.h"
#include "client/input/KeyDispatch.h"
#include "platform/InputScanCodes.h"

#include <algorithm>
#include <iterator>

namespace {

// What one look at the keys means to HoldFailureScreen: NONE keeps the screen up, ENTER asks for
// another try and OTHER ends.
enum class KeyAnswer { NONE, ENTER, OTHER };

// The keys pressed since the previous look: Enter wins over any other key of the same look.
KeyAnswer ReadAnswerKeys(InputState& input) {
    ReadKeyboard(input);
    KeyAnswer answer = KeyAnswer::NONE;
    for (int code = 0; code < KEY_COUNT; ++code) {
        const bool pressed = input.keyWentDown[code] != 0 ||
                             (input.keyState[code] != 0 && input.prevKeyState[code] == 0);
        if (!pressed) {
            continue;
        }
        if (code == SCAN_RETURN || code == SCAN_NUMPADENTER) {
            answer = KeyAnswer::ENTER;
        } else if (answer == KeyAnswer::NONE) {
            // Set only from NONE, so an Enter already found is not overwritten by a key with a
            // higher scan code.
            answer = KeyAnswer::OTHER;
        }
    }
    // Kept for the next look, where a key still held then shows no new press through keyState.
    std::copy(std::begin(input.keyState), std::end(input.keyState), std::begin(input.prevKeyState));
    return answer;
}

} // namespace

void PaintStatus(StatusPainter& painter, DeviceState& device, Clock& clock,
                 const StatusScreen& screen) {
    const Clock::TimePoint now = clock.Now();
    // Only the title is compared: a screen with new lines under the same title waits for the
    // period to pass.
    const bool due = !painter.painted || painter.shownTitle != screen.title ||
                     now - painter.last >= STATUS_FRAME_PERIOD;
    if (!due) {
        return;
    }
    RenderTextFrame(device, LayOutStatusScreen(screen));
    painter.painted = true;
    painter.last = now;
    painter.shownTitle = screen.title;
}

FailureAnswer HoldFailureScreen(ClientRun& run, Clock& clock, const StatusScreen& screen) {
    StatusPainter painter;
    PaintStatus(painter, run.device, clock, screen);
    // The first look only learns which keys are down already.
    ReadAnswerKeys(run.input);
    const Clock::TimePoint start = clock.Now();
    // 15000 ms over 50 ms gives 300 looks. The count and the clock both bound the loop, and the
    // one reached first ends it.
    const auto looks = static_cast<long>(FAILURE_SCREEN_HOLD / FAILURE_SCREEN_PAUSE);
    for (long look = 0; look < looks && clock.Now() - start < FAILURE_SCREEN_HOLD; ++look) {
        if (!PumpWaitingMessages()) {
            return FailureAnswer::END;
        }
        const KeyAnswer answer = ReadAnswerKeys(run.input);
        if (answer != KeyAnswer::NONE) {
            return answer == KeyAnswer::ENTER ? FailureAnswer::TRY_AGAIN : FailureAnswer::END;
        }
        // Called at each look but paced by the painter: with 50 ms pauses and a 200 ms period,
        // about every fourth look draws.
        PaintStatus(painter, run.device, clock, screen);
        clock.Sleep(FAILURE_SCREEN_PAUSE);
    }
    return FailureAnswer::END;
}
