#include "bot/Strength.h"

#include <algorithm>
#include <array>

namespace {
// From a slip every other piece at level 1 down to one in a thousand at level 10. Without attacks a
// player who places well never tops out, so the slips alone decide how long the bot lasts.
constexpr std::array<double, HIGHEST_LEVEL> SLIP_CHANCES = {0.50, 0.35, 0.25, 0.17,  0.11,
                                                            0.07, 0.04, 0.02, 0.008, 0.001};
} // namespace

double SlipChance(int level) {
    const int clamped = std::clamp(level, LOWEST_LEVEL, HIGHEST_LEVEL);
    return SLIP_CHANCES[static_cast<std::size_t>(clamped - LOWEST_LEVEL)];
}

int ChoosePlacement(const PlacementList& list, double slipChance, std::mt19937& random) {
    const int best = BestPlacement(list);
    if (list.count < 2) {
        return best;
    }
    std::bernoulli_distribution slip(slipChance);
    if (!slip(random)) {
        return best;
    }
    std::uniform_int_distribution<int> other(0, list.count - 2);
    const int pick = other(random);
    return pick < best ? pick : pick + 1;
}
