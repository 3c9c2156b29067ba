/*
 * Draws a piece type by reseeding the library generator before each draw and taking one number
 * from it. The seed joins calendar seconds with the counter in PieceDraw, so an equal time and
 * counter repeat the same type.
 */
#include "client/rules/DrawPieceType.h"

#include "client/rules/PieceShapes.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr int LAST_SEED_OFFSET = 100;

std::time_t CalendarSeconds(const PieceDraw& draw) {
    if (draw.drawClock == nullptr) {
        return std::time(nullptr);
    }
    return static_cast<std::time_t>(
        std::chrono::duration_cast<std::chrono::seconds>(draw.drawClock->Now().time_since_epoch())
            .count());
}
} // namespace

void SetDrawClock(PieceDraw& draw, Clock* clock) {
    draw.drawClock = clock;
}

unsigned NextDrawSeed(PieceDraw& draw, std::time_t now) {
    // Tested before use: after the draw with offset 100 the counter stands at 101, and the next
    // draw uses 0.
    if (draw.drawCounter > LAST_SEED_OFFSET) {
        draw.drawCounter = 0;
    }
    // The conversion keeps the low 32 bits of the time; the sum wraps like the generator's seed.
    const auto seed =
        static_cast<std::uint32_t>(now) + static_cast<std::uint32_t>(draw.drawCounter);
    ++draw.drawCounter;
    return seed;
}

std::int32_t DrawPieceTypeAt(PieceDraw& draw, std::time_t now) {
    std::srand(NextDrawSeed(draw, now));
    return std::rand() % PIECE_TYPES;
}

std::int32_t DrawPieceType(PieceDraw& draw) {
    return DrawPieceTypeAt(draw, CalendarSeconds(draw));
}
