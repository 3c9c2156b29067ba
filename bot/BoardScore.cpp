#include "bot/BoardScore.h"

#include <cstdlib>

namespace {
// A completed row is worth 1, each cell of column height costs 0.7 and each hole 0.5: the bot
// keeps its stack low and clears rows rather than building over gaps. Round values, picked by a
// small search with bench/bot at levels 7 and 8, where the differences show.
constexpr double ROW_WEIGHT = 1.0;
constexpr double HOLE_WEIGHT = -0.5;
constexpr double HEIGHT_WEIGHT = -0.7;
constexpr double UNEVENNESS_WEIGHT = -0.25;
constexpr double TOPPED_OUT_SCORE = -1.0e9;

bool Filled(std::span<const std::int32_t, WELL_CELLS> well, int boardRow, int column) {
    return well[static_cast<std::size_t>(CellIndex(boardRow, column))] != EMPTY_CELL;
}
} // namespace

WellFeatures MeasureWell(std::span<const std::int32_t, WELL_CELLS> well, int rowsCompleted) {
    WellFeatures features;
    features.rowsCompleted = rowsCompleted;
    int previousHeight = -1;
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        int height = 0;
        for (int boardRow = 0; boardRow < WELL_ROWS; ++boardRow) {
            if (!Filled(well, boardRow, column)) {
                features.holes += height > 0 ? 1 : 0;
            } else if (height == 0) {
                height = WELL_ROWS - boardRow;
            }
        }
        features.totalHeight += height;
        if (previousHeight >= 0) {
            features.unevenness += std::abs(height - previousHeight);
        }
        previousHeight = height;
        features.toppedOut = features.toppedOut || Filled(well, 0, column);
    }
    return features;
}

double ScoreWell(const WellFeatures& features) {
    if (features.toppedOut) {
        return TOPPED_OUT_SCORE;
    }
    return ROW_WEIGHT * features.rowsCompleted + HOLE_WEIGHT * features.holes +
           HEIGHT_WEIGHT * features.totalHeight + UNEVENNESS_WEIGHT * features.unevenness;
}
