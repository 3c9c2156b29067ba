/*
 * Parsing walks the arguments once, looks each name up in a table of rules and lets the rule's
 * function store the value in the options. The raw arguments are kept only after the whole line
 * was accepted, and NextRunArguments later builds the next run's command line from them. A new
 * option needs a row in the table and a function to store it.
 */
#include "client/core/ClientOptions.h"

#include <string_view>

namespace {

bool TakePace(std::string_view value, ClientOptions& options) {
    if (value != "15") {
        return false;
    }
    options.pace = ClientPace::FIXED_15;
    return true;
}

bool TakeRematch(std::string_view /*value*/, ClientOptions& options) {
    options.rematch = true;
    return true;
}

bool TakeReplay(std::string_view value, ClientOptions& options) {
    if (value.empty()) {
        return false;
    }
    options.replayFile = std::string(value);
    return true;
}

constexpr std::string_view REMATCH_OPTION = "--rematch";

struct OptionRule {
    std::string_view name;
    bool takesValue;
    // Stores the option's value (empty for an option without one); false when the value is bad.
    bool (*store)(std::string_view value, ClientOptions& options);
};

constexpr OptionRule OPTION_RULES[] = {
    {"--pace", true, TakePace},
    {REMATCH_OPTION, false, TakeRematch},
    {"--replay", true, TakeReplay},
};

const OptionRule* FindRule(std::string_view name) {
    for (const OptionRule& rule : OPTION_RULES) {
        if (rule.name == name) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace

bool AsksForClientUsage(int argc, const char* const* argv) {
    if (argc != 2) {
        return false;
    }
    const std::string_view only = argv[1];
    return only == "--help" || only == "-h";
}

bool ParseClientOptions(int argc, const char* const* argv, ClientOptions& options,
                        std::string& error) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view name = argv[index];
        const OptionRule* rule = FindRule(name);
        if (rule == nullptr) {
            error = "unknown option " + std::string(name);
            return false;
        }
        std::string_view value;
        if (rule->takesValue) {
            if (index + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like: `--pace --rematch`
            // fails as a bad value for --pace.
            value = argv[++index];
        }
        // Options stored before a failing one stay changed in `options`.
        if (!rule->store(value, options)) {
            error = "bad value for " + std::string(name) + ": " + std::string(value);
            return false;
        }
    }
    // With argc 0 the range is empty; otherwise it skips the program name.
    options.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    return true;
}

std::vector<std::string> NextRunArguments(const ClientOptions& options) {
    std::vector<std::string> next;
    for (const std::string& argument : options.arguments) {
        // Existing copies are dropped before one is appended, so `--rematch --pace 15` becomes
        // `--pace 15 --rematch` and repeated restarts do not pile the option up.
        if (argument != REMATCH_OPTION) {
            next.push_back(argument);
        }
    }
    next.emplace_back(REMATCH_OPTION);
    return next;
}
