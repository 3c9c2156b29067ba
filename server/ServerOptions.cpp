/*
 * Reads the command line as pairs of option name and value, and stops at the first bad one with a
 * message in error. Values read before that one stay in the options, and an option given twice
 * keeps its last value.
 */
#include "server/ServerOptions.h"

#include "shared/PortNumber.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace {

// Accepts only a text that is a number from end to end: from_chars stops at the first character
// that does not fit, so "12x" leaves stop short of end. An empty text and a number too large for
// int come back as an error code.
bool ParseCount(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    auto [stop, code] = std::from_chars(text.data(), end, value);
    return code == std::errc() && stop == end && value >= 0;
}

// The value of one option; false with `error` set when it is bad.
bool TakeValue(std::string_view name, std::string_view value, ServerOptions& options,
               std::string& error) {
    if (name == "--port") {
        if (!ParsePortNumber(value, options.port)) {
            error = "bad value for --port: " + std::string(value) + " (a port is 1 to 65535)";
            return false;
        }
        return true;
    }
    if (name == "--journal") {
        if (value.empty()) {
            error = "bad value for --journal: an empty folder name";
            return false;
        }
        options.journalFolder = std::string(value);
        return true;
    }
    if (name == "--pace") {
        int pace = 0;
        if (!ParseCount(value, pace) || pace != SERVER_OLD_PACE_MS) {
            error =
                "bad value for --pace: " + std::string(value) + " (16 is the one pace to choose)";
            return false;
        }
        options.paceMs = pace;
        return true;
    }
    // Only --matches can reach this point, because ParseServerOptions refuses unknown names before
    // it calls.
    if (!ParseCount(value, options.matches)) {
        error = "bad value for --matches: " + std::string(value) + " (0 or more)";
        return false;
    }
    return true;
}

} // namespace

bool ParseServerOptions(int argc, const char* const* argv, ServerOptions& options,
                        std::string& error) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view name = argv[index];
        if (name != "--port" && name != "--matches" && name != "--journal" && name != "--pace") {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (index + 1 >= argc) {
            error = std::string(name) + " needs a value";
            return false;
        }
        // The increment steps onto the value, and the loop's own step then moves on to the next
        // name.
        if (!TakeValue(name, argv[++index], options, error)) {
            return false;
        }
    }
    return true;
}
