/*
 * Reads the server's line from the configuration file, opens a socket, dials, and translates the
 * outcome into a status, a report and at most one message on standard error. The shorter overloads
 * forward to the one with a watch and a report, which holds the whole sequence. The socket is
 * stored in the link before the dial and is not closed here after a failure or a stop, so that
 * remains with the caller.
 */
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

// An unusable line leaves the switch and is told apart below: "gamebox.local:70000" gives
// BAD_PORT, a name the resolver does not know gives NAME_UNKNOWN, and ":3003", which has no host,
// gives UNUSABLE_LINE.
ConnectFailure FailureOf(const DialOutcome& outcome) {
    switch (outcome.status) {
    case DialStatus::CONNECTED:
    case DialStatus::STOPPED:
        return ConnectFailure::NONE;
    case DialStatus::NOT_FOUND:
        return ConnectFailure::NONE_ON_LAN;
    case DialStatus::NOT_CONNECTED:
        return outcome.connectResult == NetConnectResult::REFUSED ? ConnectFailure::REFUSED
                                                                  : ConnectFailure::UNANSWERED;
    case DialStatus::UNUSABLE_LINE:
        break;
    }
    if (outcome.lineStatus == ServerLineStatus::BAD_PORT) {
        return ConnectFailure::BAD_PORT;
    }
    return outcome.nameUnknown ? ConnectFailure::NAME_UNKNOWN : ConnectFailure::UNUSABLE_LINE;
}

} // namespace

bool ConnectToServer(NetworkLink& link, Clock& clock) {
    return ConnectToServer(link, clock, {}) == ConnectStatus::CONNECTED;
}

ConnectStatus ConnectToServer(NetworkLink& link, Clock& clock,
                              const std::function<bool()>& keepWaiting) {
    ConnectReport report;
    return ConnectToServer(link, clock, ConnectWatch{keepWaiting, {}}, report);
}

ConnectStatus ConnectToServer(NetworkLink& link, Clock& clock, const ConnectWatch& watch,
                              ConnectReport& report) {
    // A failed start-up of the socket layer shows up as a failed connection below.
    NetStartup();
    // Clears what an earlier attempt left, so a reused report cannot show an old failure or line.
    report = ConnectReport{};
    if (!ReadServerLine(CONFIG_FILE_NAME, report.line)) {
        report.failure = ConnectFailure::NO_CONFIG_FILE;
        return ConnectStatus::FAILED;
    }
    if (watch.dialing) {
        watch.dialing(report.line);
    }
    link.serverSocket = OpenServerSocket();
    const DialOutcome outcome =
        DialServer(link.serverSocket, report.line, clock, watch.keepWaiting);
    // A refused or unanswered connection prints nothing and is told through the report alone. An
    // empty line is plain and stays silent too, though its failure is still reported.
    if ((outcome.status == DialStatus::UNUSABLE_LINE || outcome.status == DialStatus::NOT_FOUND) &&
        !outcome.plain) {
        ComplainAboutLine(report.line, outcome.problem);
    }
    report.failure = FailureOf(outcome);
    if (outcome.status == DialStatus::STOPPED) {
        return ConnectStatus::STOPPED;
    }
    return outcome.status == DialStatus::CONNECTED ? ConnectStatus::CONNECTED
                                                   : ConnectStatus::FAILED;
}
