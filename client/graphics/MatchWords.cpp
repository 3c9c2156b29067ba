// The words in the window during a match: see MatchWords.h.
#include "client/graphics/MatchWords.h"

#include "client/graphics/TextDrawing.h"
#include "shared/ZoneInfo.h"

#include <string_view>

namespace {

// The middle of the strip between the wells (310 to 490).
constexpr float STRIP_CENTRE_X = 400.0F;

// Scene y of each line's bottom (y upwards). Beside the banners (window rows 172 to 300): two lines
// in window rows 204 to 272. Under them: two lines from window row 316, and three from row 398.
constexpr float BESIDE_BANNER_Y[2] = {364.0F, 328.0F};
constexpr float UNDER_RESULT_Y[5] = {252.0F, 218.0F, 170.0F, 136.0F, 102.0F};

constexpr std::string_view WAITING_TEXT[2] = {"Waiting for", "an opponent"};
constexpr std::string_view OPPONENT_LEFT_TEXT[2] = {"Opponent", "has left."};
constexpr std::string_view AFTER_RESULT_TEXT[5] = {"Enter plays", "again.", "Closing the",
                                                   "window ends", "the game."};

void AddLine(MatchWordLines& out, std::string_view text, float y) {
    TextLine& line = out.lines[out.count++];
    line.text = text;
    line.x = STRIP_CENTRE_X;
    line.y = y;
    line.scale = 1.0F;
    line.align = TextAlign::CENTRE;
}

} // namespace

MatchWordLines LayOutMatchWords(const MatchWords& words, std::int32_t ownResult) {
    MatchWordLines out;
    const bool decided = ownResult == ZONE_WON || ownResult == ZONE_LOST;
    if (words.waitingForOpponent) {
        AddLine(out, WAITING_TEXT[0], BESIDE_BANNER_Y[0]);
        AddLine(out, WAITING_TEXT[1], BESIDE_BANNER_Y[1]);
    } else if (words.opponentLeft && ownResult == ZONE_WON) {
        AddLine(out, OPPONENT_LEFT_TEXT[0], BESIDE_BANNER_Y[0]);
        AddLine(out, OPPONENT_LEFT_TEXT[1], BESIDE_BANNER_Y[1]);
    }
    if (decided) {
        for (int index = 0; index < 5; ++index) {
            AddLine(out, AFTER_RESULT_TEXT[index], UNDER_RESULT_Y[index]);
        }
    }
    return out;
}

void DrawMatchWords(DeviceState& device, const MatchWords& words, std::int32_t ownResult) {
    const MatchWordLines laid = LayOutMatchWords(words, ownResult);
    for (int index = 0; index < laid.count; ++index) {
        DrawTextLine(*device.d3dDevice, device, laid.lines[index]);
    }
}
