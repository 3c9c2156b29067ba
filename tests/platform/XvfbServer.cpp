// A private Xvfb server for tests: see XvfbServer.h.
#include "tests/platform/XvfbServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int START_TIMEOUT_MS = 10000;

pid_t serverPid = -1;

void StopServer() {
    if (serverPid > 0) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
        serverPid = -1;
    }
}

// Xvfb writes the display number it chose to the descriptor given with -displayfd.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    char c = 0;
    while (true) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, START_TIMEOUT_MS) <= 0 || read(fd, &c, 1) != 1 || c == '\n') {
            break;
        }
        number.push_back(c);
    }
    return number;
}

// The server dies with this process even when the test crashes, so none is left behind.
[[noreturn]] void ExecServer(int writeEnd) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    std::string fdText = std::to_string(writeEnd);
    execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
}

bool StartServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    serverPid = fork();
    if (serverPid == 0) {
        close(pipeEnds[0]);
        ExecServer(pipeEnds[1]);
    }
    close(pipeEnds[1]);
    std::string number = serverPid > 0 ? ReadDisplayNumber(pipeEnds[0]) : std::string();
    close(pipeEnds[0]);
    if (number.empty()) {
        StopServer();
        return false;
    }
    std::atexit(StopServer);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // Mesa's software rasteriser draws on the calling thread alone: its worker threads race among
    // themselves under ThreadSanitizer, and a 2-core machine gains nothing from them.
    setenv("LP_NUM_THREADS", "0", 1);
    // Without a shader cache Mesa starts no thread of its own either: its cache thread, still
    // ending while LeakSanitizer stops the world at exit, crashed the leak checker's tracer now and
    // then. Nor do the tests then write a cache into the home folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return true;
}

} // namespace

bool EnsureXDisplay() {
    static bool running = StartServer();
    return running;
}

std::string RunCommand(const std::string& command) {
    std::string limited = "timeout 10 " + command;
    FILE* pipe = popen(limited.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    int status = pclose(pipe);
    return status == 0 ? output : std::string();
}
