#pragma once
// The words the window shows outside play: each moment before a match, and each failure that ends
// the client before one. Pure: every function reads only its arguments.
//
// A screen is a title, a few lines below it and a line at the foot, each at most
// STATUS_LINE_MAX_CHARS characters, so that every line fits the 800-unit width at scale 1 of the
// glyph sheet (16 units a character). A Config.txt line longer than its room is cut and ends in
// "...". LayOutStatusScreen puts the lines on the screen, centred.

#include "client/graphics/TextLayout.h"
#include "client/net/ServerLink.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t STATUS_LINE_MAX_CHARS = 46;

// The moments before a match, in the order a run meets them.
enum class StatusMoment {
    SEARCHING_LAN,          // Config.txt says `auto`: the LAN is searched for a server
    CONNECTING,             // the server that Config.txt names is looked up and connected to
    WAITING_FOR_NEXT_MATCH, // connected, but the server plays a match: no speed byte yet
    WAITING_FOR_OPPONENT,   // taken on by the server, which waits for a second player
    WAITING_FOR_REMATCH,    // a run started by Enter on a result: the opponent is to press it too
};

// Why a run could not reach its match: the failures of the connection, and a server that closed
// the connection before the match.
enum class StatusFailure {
    NO_CONFIG_FILE,
    UNUSABLE_LINE,
    BAD_PORT,
    NAME_UNKNOWN,
    NONE_ON_LAN,
    UNANSWERED,
    REFUSED,
    SERVER_CLOSED,
};

struct StatusScreen {
    std::string title;
    std::vector<std::string> lines; // below the title, at most STATUS_BODY_MAX_LINES
    std::string foot;               // at the bottom; may be empty
};

constexpr std::size_t STATUS_BODY_MAX_LINES = 5;

// The failure a connection's report stands for; SERVER_CLOSED never comes from a report, and NONE
// gives UNUSABLE_LINE (there is no failure to tell).
StatusFailure FailureOfConnect(ConnectFailure failure);

// The screen of a moment. serverLine is the first line of Config.txt as read (its line end and
// blanks are not shown; see ShownServerLine).
StatusScreen MomentScreen(StatusMoment moment, std::string_view serverLine);

// The screen of a failure: what went wrong, the Config.txt line it concerns (for every failure but
// NO_CONFIG_FILE), what the player can do, and at the foot the keys.
StatusScreen FailureScreen(StatusFailure failure, std::string_view serverLine);

// "Config.txt: " and the shown line, cut to STATUS_LINE_MAX_CHARS with "..." at its end.
std::string ConfigLineText(std::string_view serverLine);

// Where each line of the screen goes, centred on x 400 at scale 1: the title with its bottom at
// y 400, the lines below it from y 330, 44 units apart, the foot at y 80. The lines point into
// screen, which must outlive them.
std::vector<TextLine> LayOutStatusScreen(const StatusScreen& screen);
