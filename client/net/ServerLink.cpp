#include "client/net/ServerLink.h"

#include "client/net/ServerDial.h"
#include "client/net/ServerOpening.h"

#include <cstdio>
#include <string>

namespace {

void ComplainAboutLine(const std::string& line, const std::string& problem) {
    const std::string message = "client: cannot use the first line of " +
                                std::string(CONFIG_FILE_NAME) + ", '" + ShownServerLine(line) +
                                "': " + problem + "\n";
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

bool ConnectToServer(NetworkLink& link, Clock& clock) {
    return ConnectToServer(link, clock, {}) == ConnectStatus::CONNECTED;
}

ConnectStatus ConnectToServer(NetworkLink& link, Clock& clock,
                              const std::function<bool()>& keepWaiting) {
    // A failed start-up of the socket layer shows up as a failed connection below.
    NetStartup();
    std::string line;
    if (!ReadServerLine(CONFIG_FILE_NAME, line)) {
        return ConnectStatus::FAILED;
    }
    link.serverSocket = OpenServerSocket();
    const DialOutcome outcome = DialServer(link.serverSocket, line, clock, keepWaiting);
    if ((outcome.status == DialStatus::UNUSABLE_LINE || outcome.status == DialStatus::NOT_FOUND) &&
        !outcome.plain) {
        ComplainAboutLine(line, outcome.problem);
    }
    if (outcome.status == DialStatus::STOPPED) {
        return ConnectStatus::STOPPED;
    }
    return outcome.status == DialStatus::CONNECTED ? ConnectStatus::CONNECTED
                                                   : ConnectStatus::FAILED;
}
