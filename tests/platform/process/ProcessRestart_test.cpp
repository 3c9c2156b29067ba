// The contract of platform/ProcessRestart.h on the backend of this build (POSIX natively, Windows
// in the cross build under wine). The test program starts a new run of itself; that run finds
// RESTART_TEST_REPORT in its environment, and instead of running the tests it waits for the go
// file named there, then writes where it runs, its count of arguments, the descriptors it holds
// and its arguments after its name, one a line, into the report file and ends.

#include "platform/ProcessRestart.h"
#include "platform/Socket.h"
#include "tests/support/NetTestKit.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* REPORT_VARIABLE = "RESTART_TEST_REPORT";
constexpr auto WAIT_LIMIT = 60s; // wine's start of a new process can be slow on a loaded machine
// The folder that lists a process's open descriptors, where the backend has one (POSIX on Linux);
// empty where the process's files cannot be listed by path (Windows).
constexpr const char* DESCRIPTOR_FOLDER = RESTART_TEST_DESCRIPTOR_FOLDER;

void SetVariable(const char* name, const std::string& value) {
    const std::string entry = std::string(name) + "=" + value;
    // putenv keeps the pointer: the string must live as long as the variable is set.
    static std::string kept;
    kept = entry;
    putenv(kept.data());
}

bool WaitForFile(const fs::path& path, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::error_code error;
    while (!fs::exists(path, error)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The descriptors this process holds, in increasing order and separated by blanks, leaving out
// the one that reads the listing itself (the listing's entry that names the listing's folder).
std::string HeldDescriptors() {
    std::error_code error;
    const fs::path listing = fs::canonical(DESCRIPTOR_FOLDER, error);
    std::set<int> held;
    for (const fs::directory_entry& entry : fs::directory_iterator(listing, error)) {
        std::error_code unreadable; // a descriptor whose target cannot be read is listed
        if (fs::read_symlink(entry.path(), unreadable) != listing) {
            held.insert(std::stoi(entry.path().filename().string()));
        }
    }
    if (error) {
        return "unlisted: " + error.message();
    }
    std::string list;
    for (const int descriptor : held) {
        list += (list.empty() ? "" : " ") + std::to_string(descriptor);
    }
    return list;
}

// The new run's side: the report is written to a side file and renamed, so that the test never
// reads half of it. The descriptors are listed before the report is opened.
int RunAsNewRun(const fs::path& report, int argumentCount, char** arguments) {
    if (!WaitForFile(report.string() + ".go", WAIT_LIMIT)) {
        return 3;
    }
    const std::string held = *DESCRIPTOR_FOLDER != '\0' ? HeldDescriptors() : "(not listed)";
    const fs::path partial = report.string() + ".part";
    {
        std::ofstream out(partial);
        out << fs::current_path().string() << "\n" << argumentCount << "\n" << held << "\n";
        for (int i = 1; i < argumentCount; ++i) {
            out << arguments[i] << "\n";
        }
    }
    std::error_code error;
    fs::rename(partial, report, error);
    return error ? 4 : 0;
}

std::string ContentOf(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// A folder of the test's own for the new run's files (tests run side by side), removed with
// everything in it however the test ends.
struct RestartFolder {
    const ScratchFolder scratch;
    const fs::path path = fs::canonical(scratch.Path());
    const fs::path report = path / "report.txt";
};

// Starts the new run from inside the folder and comes back to this run's folder; whether it
// started.
bool StartNewRunIn(const RestartFolder& folder, const std::vector<std::string>& arguments = {}) {
    SetVariable(REPORT_VARIABLE, folder.report.string());
    const fs::path before = fs::current_path();
    fs::current_path(folder.path);
    const bool started = StartNewRun(arguments);
    fs::current_path(before);
    return started;
}

// Lets the new run go on and waits for its report; the report's lines, empty when none came.
std::vector<std::string> ReportOfNewRun(const RestartFolder& folder) {
    std::ofstream(folder.report.string() + ".go") << "go\n";
    if (!WaitForFile(folder.report, WAIT_LIMIT)) {
        return {};
    }
    std::istringstream content(ContentOf(folder.report));
    std::vector<std::string> lines;
    for (std::string line; std::getline(content, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(StartNewRun, StartsTheProgramAgainInTheSameFolderWithoutWaitingForIt) {
    const RestartFolder folder;
    ASSERT_TRUE(StartNewRunIn(folder));
    // The new run is waiting for the go file: StartNewRun came back without waiting for its end.
    EXPECT_FALSE(fs::exists(folder.report));

    const std::vector<std::string> report = ReportOfNewRun(folder);
    ASSERT_EQ(report.size(), 3U) << "the new run never reported";
    // Its working folder is the one this run had when it started it, and it got no arguments
    // beyond its name.
    EXPECT_EQ(report[0], folder.path.string());
    EXPECT_EQ(report[1], "1");
}

// Each argument reaches the new run whole, whatever blanks, quotes or backslashes it holds (on
// Windows the command line is one text that the new run splits again).
TEST(StartNewRun, HandsEachArgumentOnWhole) {
    const RestartFolder folder;
    const std::vector<std::string> arguments = {
        "--pace", "15", "two words", "a \"quoted\" word", "C:\\Program Files\\", "back\\\"slash"};
    ASSERT_TRUE(StartNewRunIn(folder, arguments));
    const std::vector<std::string> report = ReportOfNewRun(folder);
    ASSERT_EQ(report.size(), 9U) << "the new run never reported, or not every argument";
    EXPECT_EQ(report[1], "7");
    EXPECT_EQ(std::vector<std::string>(report.begin() + 3, report.end()),
              (std::vector<std::string>{"--pace", "15", "two words", "a \"quoted\" word",
                                        "C:\\Program Files\\", "back\\\"slash"}));
}

// A run that plays again holds the server's connection and files: the new run must hold none of
// them, or the server would see the old player as present while the new run lives. Once this run
// closes its end, the peer sees the connection end while the new run still waits; and the new
// run holds no descriptor but standard input, output and error.
TEST(StartNewRun, NewRunHoldsNoSocketOrFileOfThisRun) {
    const RestartFolder folder;
    ASSERT_TRUE(NetStartup());
    const std::optional<LoopbackPair> pair = OpenLoopbackPair();
    ASSERT_TRUE(pair.has_value());
    std::FILE* file = std::fopen((folder.path / "held.txt").string().c_str(), "w");
    ASSERT_NE(file, nullptr);

    const bool started = StartNewRunIn(folder);
    NetClose(pair->sender);
    std::fclose(file);
    EXPECT_TRUE(started);
    EXPECT_TRUE(started && SeesEndWithin(pair->receiver, 10000))
        << "the connection stayed open after this run closed its end";
    NetClose(pair->receiver);
    NetCleanup();
    if (!started) {
        return;
    }

    const std::vector<std::string> report = ReportOfNewRun(folder);
    ASSERT_EQ(report.size(), 3U) << "the new run never reported";
    if (*DESCRIPTOR_FOLDER == '\0') {
        GTEST_SKIP() << "this system lists no descriptors of a process; the connection's end is "
                        "what shows that the new run holds none of this run's";
    }
    EXPECT_EQ(report[2], "0 1 2");
}

} // namespace

int main(int argc, char** argv) {
    const char* report = std::getenv(REPORT_VARIABLE);
    if (report != nullptr) {
        return RunAsNewRun(report, argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
