#pragma once
// How well the bot plays: the level 1..10 sets how often it takes a worse placement on purpose.

#include "bot/MovePlanner.h"

#include <random>

constexpr int LOWEST_LEVEL = 1;
constexpr int HIGHEST_LEVEL = 10;

// The chance, 0..1, that a choice at `level` (clamped to 1..10) is a slip rather than the best.
double SlipChance(int level);

// The placement to play from a non-empty list: the best one, except that with `slipChance` (0..1)
// it is one of the others taken at random, as a hurried player misjudges a piece.
int ChoosePlacement(const PlacementList& list, double slipChance, std::mt19937& random);
