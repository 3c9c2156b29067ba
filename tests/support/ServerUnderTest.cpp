/*
 * Builds the description of the server to start from environment variables, each with a default.
 * ServerFromEnvironment fills in the command and the console's habits once; With then makes a full
 * command line for each start and leaves the stored command unchanged.
 */
#include "tests/support/ServerUnderTest.h"

#include <cstdlib>

namespace {

std::string FromEnvironment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable set to empty counts as unset.
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

} // namespace

std::vector<std::string> ServerUnderTest::With(const std::vector<std::string>& arguments) const {
    std::vector<std::string> full = command;
    full.insert(full.end(), arguments.begin(), arguments.end());
    return full;
}

ServerUnderTest ServerFromEnvironment(const std::string& nativeProgram) {
    ServerUnderTest server;
    const std::string launcher = FromEnvironment("GAME_SERVER_LAUNCHER", "");
    // An empty launcher is left out, because the first element must name a program to run.
    if (!launcher.empty()) {
        server.command.push_back(launcher);
    }
    server.command.push_back(FromEnvironment("GAME_SERVER_PROGRAM", nativeProgram));
    server.startLimitMs = std::atoi(
        FromEnvironment("GAME_SERVER_START_LIMIT_MS", std::to_string(server.startLimitMs)).c_str());
    if (FromEnvironment("GAME_SERVER_CRLF_LINES", "0") == "1") {
        server.lineEnd = "\r\n";
    }
    server.pausePrompt = FromEnvironment("GAME_SERVER_PAUSE_PROMPT", server.pausePrompt);
    return server;
}
