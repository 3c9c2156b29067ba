// The contract of platform/ProcessRestart.h on the backend of this build (POSIX natively, Windows
// in the cross build under wine). The test program starts a new run of itself; that run finds
// RESTART_TEST_REPORT in its environment, and instead of running the tests it waits for the go
// file named there, then writes where it runs into the report file and ends.

#include "platform/ProcessRestart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* REPORT_VARIABLE = "RESTART_TEST_REPORT";
constexpr auto WAIT_LIMIT = 60s; // wine's start of a new process can be slow on a loaded machine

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

// The new run's side: the report is written to a side file and renamed, so that the test never
// reads half of it.
int RunAsNewRun(const fs::path& report, int argumentCount) {
    if (!WaitForFile(report.string() + ".go", WAIT_LIMIT)) {
        return 3;
    }
    const fs::path partial = report.string() + ".part";
    {
        std::ofstream out(partial);
        out << fs::current_path().string() << "\n" << argumentCount << "\n";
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

TEST(StartNewRun, StartsTheProgramAgainInTheSameFolderWithoutWaitingForIt) {
    const fs::path folder = fs::absolute("process-restart-folder");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path report = folder / "report.txt";
    SetVariable(REPORT_VARIABLE, report.string());
    const fs::path before = fs::current_path();
    fs::current_path(folder);

    const bool started = StartNewRun();
    fs::current_path(before);
    ASSERT_TRUE(started);
    // The new run is waiting for the go file: StartNewRun came back without waiting for its end.
    EXPECT_FALSE(fs::exists(report));
    std::ofstream(report.string() + ".go") << "go\n";

    ASSERT_TRUE(WaitForFile(report, WAIT_LIMIT)) << "the new run never reported";
    // Its working folder is the one this run had when it started it, and it got no arguments
    // beyond its name.
    EXPECT_EQ(ContentOf(report), fs::canonical(folder).string() + "\n1\n");
    fs::remove_all(folder);
}

} // namespace

int main(int argc, char** argv) {
    const char* report = std::getenv(REPORT_VARIABLE);
    if (report != nullptr) {
        return RunAsNewRun(report, argc);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
