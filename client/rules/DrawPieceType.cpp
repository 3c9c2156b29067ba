#include "client/rules/DrawPieceType.h"

#include "client/rules/PieceShapes.h"
#include <cstdint>

#include <cstdlib>

int drawCounter = 0;

namespace {
constexpr int LAST_SEED_OFFSET = 100;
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
    return DrawPieceTypeAt(std::time(nullptr));
}
