// A private Xvfb server for tests: see XvfbServer.h.
#include "tests/support/XvfbServer.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto START_TIMEOUT = std::chrono::seconds(10);
// Display numbers come from this range, away from a desktop's :0 and xvfb-run's :99; the search
// starts at a place of this process's own, so that test programs started side by side seldom try
// the same number.
constexpr int FIRST_DISPLAY = 100;
constexpr int DISPLAY_COUNT = 900;
constexpr int DISPLAY_ATTEMPTS = 40;

pid_t serverPid = -1;

void StopServer() {
    if (serverPid > 0) {
        // Asked to end, the X server removes its lock file and its socket file.
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
        serverPid = -1;
    }
}

// The process that holds the X lock file of a display, or -1 when there is none that can be read.
pid_t LockHolder(int display) {
    std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
    long pid = -1;
    return (lock >> pid) ? static_cast<pid_t>(pid) : -1;
}

// Whether no X server on the machine seems to hold the display. A lock file whose holder has ended
// is stale, and the X server takes such a number over; a socket file without a lock file may belong
// to a server that takes no lock, and is left alone.
bool LooksFree(int display) {
    pid_t holder = LockHolder(display);
    if (holder > 0) {
        return kill(holder, 0) != 0;
    }
    std::string socketFile = "/tmp/.X11-unix/X" + std::to_string(display);
    return access(socketFile.c_str(), F_OK) != 0;
}

// Whether an X server takes connections on the display's abstract socket, which belongs to this
// network namespace.
bool Answers(int display) {
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
    name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), length) == 0;
    close(probe);
    return connected;
}

// The server dies with this process even when the test crashes, so none is left behind.
[[noreturn]] void ExecServer(int display) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    std::string name = ":" + std::to_string(display);
    execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
}

// Starts Xvfb on the display and waits until it holds the display's lock file and answers on its
// socket; false when it ended first (another server took the number meanwhile) or the time ran out.
bool StartOn(int display, std::chrono::steady_clock::time_point deadline) {
    serverPid = fork();
    if (serverPid == 0) {
        ExecServer(display);
    }
    if (serverPid < 0) {
        return false;
    }
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(serverPid, nullptr, WNOHANG) == serverPid) {
            serverPid = -1;
            return false;
        }
        if (LockHolder(display) == serverPid && Answers(display)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    StopServer();
    return false;
}

void UseDisplay(int display) {
    std::atexit(StopServer);
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    // Mesa's software rasteriser draws on the calling thread alone: its worker threads race among
    // themselves under ThreadSanitizer, and a 2-core machine gains nothing from them.
    setenv("LP_NUM_THREADS", "0", 1);
    // Without a shader cache Mesa starts no thread of its own either: its cache thread, still
    // ending while LeakSanitizer stops the world at exit, crashed the leak checker's tracer now and
    // then. Nor do the tests then write a cache into the home folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

// The display number is claimed with the X server's own lock file (/tmp/.X<n>-lock), which Xvfb
// takes when it is given a number and which all network namespaces share. Xvfb's own search
// (-displayfd) takes no lock file: in a namespace of its own it finds every number free, and then
// shares the socket file and the compiled keymap, both named after the number, with an X server of
// another namespace.
bool StartServer() {
    auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
    int start = static_cast<int>(getpid() % DISPLAY_COUNT);
    int attempts = 0;
    for (int offset = 0; offset < DISPLAY_COUNT && attempts < DISPLAY_ATTEMPTS; ++offset) {
        int display = FIRST_DISPLAY + (start + offset) % DISPLAY_COUNT;
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        if (!LooksFree(display)) {
            continue;
        }
        ++attempts;
        if (StartOn(display, deadline)) {
            UseDisplay(display);
            return true;
        }
    }
    std::fprintf(stderr, "Xvfb did not start on a free display (%d tried)\n", attempts);
    return false;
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
