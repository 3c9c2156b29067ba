// The contract of platform/ProcessExit.h on the backend of this build (POSIX natively, Windows in
// the cross build under wine). Each case ends a child process that GoogleTest starts for it.

#include "platform/ProcessExit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;
using testing::Not;

// Written to standard error by everything that must not run once the process is being ended.
void SayAtExit() {
    std::fputs("an atexit handler ran\n", stderr);
}

struct SaysWhenDestroyed {
    ~SaysWhenDestroyed() { std::fputs("a static destructor ran\n", stderr); }
};

// Sends standard output to the file, fully buffered, writes the text without a line end (so that
// only a flush brings it to the file), arms the handlers above and ends the process from a thread
// while the calling thread waits for that thread.
void WriteAndEndFromAThread(const std::string& path, const char* text, int status) {
    if (std::freopen(path.c_str(), "w", stdout) == nullptr) {
        std::_Exit(99);
    }
    static char buffer[4096];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::atexit(SayAtExit);
    static SaysWhenDestroyed destroyed;
    (void)destroyed;
    std::fputs(text, stdout);
    std::thread ender([status] { EndProcessNow(status); });
    ender.join();
}

// A file in the test's working folder (one per build), named by the case: on Windows the child
// process runs the test body again from its start and must arrive at the same name.
std::string ScratchPath(int status) {
    return "process-exit-" + std::to_string(status) + ".txt";
}

std::string ContentOf(const std::string& path) {
    std::string content;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return content;
    }
    char chunk[256];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        content.append(chunk, count);
    }
    std::fclose(file);
    return content;
}

} // namespace

TEST(EndProcessNow, EndsWithTheStatusFromAnotherThreadAndRunsNoCleanUp) {
    const struct {
        int status;
        const char* text;
    } cases[] = {{0, "status zero"}, {1, "status one"}, {7, "status seven"}};
    for (const auto& c : cases) {
        std::string path = ScratchPath(c.status);
        EXPECT_EXIT(WriteAndEndFromAThread(path, c.text, c.status), ExitedWithCode(c.status),
                    Not(HasSubstr("ran")))
            << "status " << c.status;
        EXPECT_EQ(ContentOf(path), c.text) << "standard output was not flushed first";
        std::filesystem::remove(path);
    }
}
