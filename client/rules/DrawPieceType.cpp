#include "client/rules/DrawPieceType.h"

#include "client/rules/PieceShapes.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>

// The seed is the calendar time in whole seconds plus drawCounter, which runs 0, 1, ..., 100 and
// then starts again at 0: two draws in the same second get seeds one apart.
int drawCounter = 0;

namespace {
constexpr int LAST_SEED_OFFSET = 100;
Clock* drawClock = nullptr;

std::time_t CalendarSeconds() {
    if (drawClock == nullptr) {
        return std::time(nullptr);
    }
    return static_cast<std::time_t>(
        std::chrono::duration_cast<std::chrono::seconds>(drawClock->Now().time_since_epoch())
            .count());
}
} // namespace

void SetDrawClock(Clock* clock) {
    drawClock = clock;
}

unsigned NextDrawSeed(std::time_t now) {
    if (drawCounter > LAST_SEED_OFFSET) {
        drawCounter = 0;
    }
    // The conversion keeps the low 32 bits of the time; the sum wraps like the generator's seed.
    const auto seed = static_cast<std::uint32_t>(now) + static_cast<std::uint32_t>(drawCounter);
    ++drawCounter;
    return seed;
}

std::int32_t DrawPieceTypeAt(std::time_t now) {
    std::srand(NextDrawSeed(now));
    return std::rand() % PIECE_TYPES;
}

std::int32_t DrawPieceType() {
    return DrawPieceTypeAt(CalendarSeconds());
}
