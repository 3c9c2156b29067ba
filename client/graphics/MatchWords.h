#pragma once
// The words in the window during a match, drawn in the strip between the two wells, which shows
// only the clear colour otherwise. While an opponent plays, nothing is written: the wells and the
// banners speak for themselves. Words stand only
// - while the player plays alone (the start word had not come within its wait): that the client
//   waits for an opponent, beside the banners' rows;
// - once the opponent has left an undecided match and the player has won: that the opponent
//   left, beside "YOU WIN!";
// - once the match is decided: under the banners, that Enter plays again and that closing the
//   window ends the game.
// Main thread only.

#include "client/graphics/DeviceState.h"
#include "client/graphics/TextLayout.h"

#include <cstdint>

// What the main thread knows of the match beyond viewMatch. A run keeps one (ClientRun::words).
struct MatchWords {
    bool waitingForOpponent = false; // playing alone until the start word comes
    bool opponentLeft = false;       // the opponent left the undecided match (MatchNotes.h)
};

// At most this many lines stand at once.
constexpr int MATCH_WORD_LINES_MAX = 7;

// The lines of one frame, top first.
struct MatchWordLines {
    TextLine lines[MATCH_WORD_LINES_MAX];
    int count = 0;
};

// The lines for words and the own result of viewMatch, each centred in the strip between the wells
// at scale 1 (at most 11 glyphs, 176 units, so that none reaches a well). Pure.
MatchWordLines LayOutMatchWords(const MatchWords& words, std::int32_t ownResult);

// Draws the lines of LayOutMatchWords with DrawTextLine (TextDrawing.h), between BeginScene and
// EndScene after SetFrameStates. Without lines it draws nothing and sets nothing.
void DrawMatchWords(DeviceState& device, const MatchWords& words, std::int32_t ownResult);
