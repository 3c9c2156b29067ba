// The words of the window outside play: see StatusWords.h.
#include "client/core/StatusWords.h"

#include "client/net/ServerAddress.h"

namespace {

// These words must match what HoldFailureScreen answers: Enter gives TRY_AGAIN, another key END.
constexpr const char* KEYS_FOOT = "Enter: try again    Other keys: quit";
constexpr const char* CLOSE_FOOT = "Close the window to leave.";
constexpr std::string_view CONFIG_PREFIX = "Config.txt: ";
constexpr std::string_view CUT_MARK = "...";

constexpr float SCREEN_MIDDLE_X = 400.0F;
constexpr float TITLE_Y = 400.0F;
constexpr float FIRST_LINE_Y = 330.0F;
// y grows upwards, so lines go down by subtraction. Five lines, the most a body may have, stand at
// 330, 286, 242, 198 and 154, all above the foot at 80.
constexpr float LINE_STEP = 44.0F;
constexpr float FOOT_Y = 80.0F;

// Builds the body that the failures with a Config.txt line share: that line, an empty one as a
// gap, and two lines of advice, 4 of the 5 allowed. ConfigLineText cuts its line to fit; first and
// second are taken as they are, so keep each within 46 characters.
StatusScreen Failure(std::string title, std::string_view serverLine, const char* first,
                     const char* second) {
    return StatusScreen{
        std::move(title), {ConfigLineText(serverLine), "", first, second}, KEYS_FOOT};
}

} // namespace

StatusFailure FailureOfConnect(ConnectFailure failure) {
    switch (failure) {
    case ConnectFailure::NO_CONFIG_FILE:
        return StatusFailure::NO_CONFIG_FILE;
    case ConnectFailure::BAD_PORT:
        return StatusFailure::BAD_PORT;
    case ConnectFailure::NAME_UNKNOWN:
        return StatusFailure::NAME_UNKNOWN;
    case ConnectFailure::NONE_ON_LAN:
        return StatusFailure::NONE_ON_LAN;
    case ConnectFailure::UNANSWERED:
        return StatusFailure::UNANSWERED;
    case ConnectFailure::REFUSED:
        return StatusFailure::REFUSED;
    // Both leave the switch for the return below. With no default, a compiler that checks enum
    // switches can point out a newly added value.
    case ConnectFailure::NONE:
    case ConnectFailure::UNUSABLE_LINE:
        break;
    }
    return StatusFailure::UNUSABLE_LINE;
}

std::string ConfigLineText(std::string_view serverLine) {
    std::string text = std::string(CONFIG_PREFIX) + ShownServerLine(serverLine);
    // The prefix takes 12 of the 46 characters, so a shown line of up to 34 stays whole. From 35
    // on, the text is cut to 43, which keeps 31 of the line, and the three dots bring it back to
    // 46.
    if (text.size() > STATUS_LINE_MAX_CHARS) {
        text.resize(STATUS_LINE_MAX_CHARS - CUT_MARK.size());
        text += CUT_MARK;
    }
    return text;
}

StatusScreen MomentScreen(StatusMoment moment, std::string_view serverLine) {
    const std::string config = ConfigLineText(serverLine);
    switch (moment) {
    case StatusMoment::SEARCHING_LAN:
        return {"Looking for a server on the LAN...", {config}, CLOSE_FOOT};
    case StatusMoment::CONNECTING:
        return {"Connecting to the server...", {config}, CLOSE_FOOT};
    case StatusMoment::WAITING_FOR_NEXT_MATCH:
        return {"Connected. A match is being played.",
                {"Waiting for the next match...", "", config},
                CLOSE_FOOT};
    case StatusMoment::WAITING_FOR_OPPONENT:
        return {"Connected. Waiting for an opponent...",
                {"The match starts when a second", "player joins this server.", "", config},
                CLOSE_FOOT};
    case StatusMoment::WAITING_FOR_REMATCH:
        return {"Waiting for your opponent", {"to press Enter too...", "", config}, CLOSE_FOOT};
    }
    // Reached only by a value outside the enum, as each moment returns above; the screen is then
    // empty.
    return {};
}

StatusScreen FailureScreen(StatusFailure failure, std::string_view serverLine) {
    switch (failure) {
    // Built without Failure, since there is no line of Config.txt to show.
    case StatusFailure::NO_CONFIG_FILE:
        return {"Config.txt is missing.",
                {"Put Config.txt beside the game, with", "the server's address on its first",
                 "line, or the word auto to search the LAN."},
                KEYS_FOOT};
    case StatusFailure::UNUSABLE_LINE:
        return Failure("Config.txt names no server.", serverLine,
                       "Write the server's address on its first",
                       "line, for example 192.168.1.20, or auto.");
    // The port numbers are plain text here, so a change of the default port has to be made in
    // these words too.
    case StatusFailure::BAD_PORT:
        return Failure("The port in Config.txt is wrong.", serverLine,
                       "After the ':' write a port from 1 to", "65535, or leave it out for 3003.");
    case StatusFailure::NAME_UNKNOWN:
        return Failure("The server's name is not known.", serverLine,
                       "Check the name in Config.txt, or", "write the server's address instead.");
    case StatusFailure::NONE_ON_LAN:
        // Also when the only servers run a match: none of them takes a player now.
        return Failure("No free server found on the LAN.", serverLine,
                       "Start a server, or wait for a match to", "end, then press Enter.");
    case StatusFailure::UNANSWERED:
        return Failure("The server does not answer.", serverLine, "Check the address in Config.txt",
                       "and that the server's computer is on.");
    case StatusFailure::REFUSED:
        return Failure("No server runs at that address.", serverLine,
                       "Start the server first, then press",
                       "Enter. Check the port in Config.txt.");
    // FailureOfConnect never returns this one; the caller has to pass it itself.
    case StatusFailure::SERVER_CLOSED:
        return Failure("The server closed the connection.", serverLine,
                       "It ended before the match began.", "Start the server again, press Enter.");
    }
    return {};
}

std::vector<TextLine> LayOutStatusScreen(const StatusScreen& screen) {
    std::vector<TextLine> laidOut;
    laidOut.push_back(TextLine{screen.title, SCREEN_MIDDLE_X, TITLE_Y, 1.0F, TextAlign::CENTRE});
    float y = FIRST_LINE_Y;
    for (const std::string& line : screen.lines) {
        if (!line.empty()) {
            laidOut.push_back(TextLine{line, SCREEN_MIDDLE_X, y, 1.0F, TextAlign::CENTRE});
        }
        // Outside the test, so that an empty line draws nothing but keeps its place: in a Failure
        // body the Config.txt line is at 330, the gap at 286 and the advice at 242 and 198.
        y -= LINE_STEP;
    }
    if (!screen.foot.empty()) {
        laidOut.push_back(TextLine{screen.foot, SCREEN_MIDDLE_X, FOOT_Y, 1.0F, TextAlign::CENTRE});
    }
    return laidOut;
}
