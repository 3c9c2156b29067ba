#include "bot/BotOptions.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace {
constexpr double LOWEST_PACE = 0.5;
constexpr double HIGHEST_PACE = 60.0;

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [stop, code] = std::from_chars(text.data(), end, value);
    return code == std::errc() && stop == end;
}

// strtod would follow the C locale; from_chars for double is not in every library this builds with.
bool ParseDecimal(std::string_view text, double& value) {
    const std::size_t point = text.find('.');
    unsigned whole = 0;
    if (!ParseNumber(text.substr(0, point), whole)) {
        return false;
    }
    value = whole;
    if (point == std::string_view::npos) {
        return true;
    }
    double scale = 0.1;
    for (char digit : text.substr(point + 1)) {
        if (digit < '0' || digit > '9') {
            return false;
        }
        value += (digit - '0') * scale;
        scale /= 10;
    }
    return true;
}

bool TakeValue(std::string_view name, std::string_view value, BotOptions& options) {
    if (name == "--server") {
        options.server = std::string(value);
        return !value.empty();
    }
    if (name == "--journal") {
        options.journalFolder = std::string(value);
        return !value.empty();
    }
    if (name == "--level") {
        return ParseNumber(value, options.level) && options.level >= 1 && options.level <= 10;
    }
    if (name == "--moves-per-second") {
        return ParseDecimal(value, options.movesPerSecond) &&
               options.movesPerSecond >= LOWEST_PACE && options.movesPerSecond <= HIGHEST_PACE;
    }
    if (name == "--seed") {
        std::uint32_t seed = 0;
        options.seed = seed;
        return ParseNumber(value, *options.seed);
    }
    return false;
}
} // namespace

bool ParseBotOptions(int argc, const char* const* argv, BotOptions& options, std::string& error) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view name = argv[index];
        if (name == "--again") {
            options.again = true;
            continue;
        }
        if (name != "--server" && name != "--level" && name != "--moves-per-second" &&
            name != "--seed" && name != "--journal") {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (index + 1 >= argc) {
            error = std::string(name) + " needs a value";
            return false;
        }
        const std::string_view value = argv[++index];
        if (!TakeValue(name, value, options)) {
            error = "bad value for " + std::string(name) + ": " + std::string(value);
            return false;
        }
    }
    return true;
}
