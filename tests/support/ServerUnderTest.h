#pragma once
// The server program that a test of the built program starts: by default the native program of
// this build; the environment names another (the Windows server.exe under wine) and what differs
// there:
//   GAME_SERVER_LAUNCHER        a program that starts the server (the path of wine)
//   GAME_SERVER_PROGRAM         the server program
//   GAME_SERVER_START_LIMIT_MS  how long a program may take to start (wine's start is slow)
//   GAME_SERVER_CRLF_LINES      "1": the console ends its lines with CR LF (Windows text mode)
//   GAME_SERVER_PAUSE_PROMPT    what the console's pause writes when its input has ended

#include <string>
#include <vector>

struct ServerUnderTest {
    std::vector<std::string> command; // the launcher, if any, and the program
    int startLimitMs = 5000;
    std::string lineEnd = "\n";
    // The POSIX console's pause prompt, ended by its own line break once input has ended.
    std::string pausePrompt = "Press any key to continue . . . \n";

    // One console line as the server ends it.
    std::string Line(const std::string& text) const { return text + lineEnd; }
    // The command with the server's arguments after it.
    std::vector<std::string> With(const std::vector<std::string>& arguments) const;
};

// The server of the environment; `nativeProgram` when GAME_SERVER_PROGRAM is unset or empty.
ServerUnderTest ServerFromEnvironment(const std::string& nativeProgram);
