// The fake backend is complete: this program links platform_fake and nothing of a real backend,
// and names every function of the interface headers, so that a function without a fake fails to
// link. The table is held against the headers themselves: a function declared in one of them and
// missing here fails the test, and so does a name here that no header declares.

#include "platform/Console.h"
#include "platform/Datagram.h"
#include "platform/FrameWait.h"
#include "platform/GraphicsDevice.h"
#include "platform/InputDevice.h"
#include "platform/NetWakeup.h"
#include "platform/ProcessExit.h"
#include "platform/ProcessRestart.h"
#include "platform/Socket.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Linked {
    const char* name;
    void (*function)(); // the fake's definition, taken so that the linker must find it
};

#define LINKED(function)                                                                           \
    Linked {                                                                                       \
#function, reinterpret_cast < void (*)()>(&(function))                                     \
    }

const Linked LINKED_FUNCTIONS[] = {
    // Console.h
    LINKED(ConsoleWrite), LINKED(ConsoleReadChar), LINKED(ConsolePause),
    // Datagram.h
    LINKED(NetOpenUdp), LINKED(NetBindUdp), LINKED(NetEnableBroadcast), LINKED(NetSendTo),
    LINKED(NetRecvFromNow), LINKED(NetBroadcastAddresses),
    // FrameWait.h
    LINKED(WndWaitForFrameEvent), LINKED(WndWakeFrameWait),
    // GraphicsDevice.h
    LINKED(GfxCreateSystem),
    // InputDevice.h
    LINKED(InputCreate),
    // NetWakeup.h
    LINKED(NetOpenWakeup), LINKED(NetRingWakeup), LINKED(NetWaitOrWakeup), LINKED(NetCloseWakeup),
    // ProcessExit.h, ProcessRestart.h
    LINKED(EndProcessNow), LINKED(StartNewRun),
    // Socket.h
    LINKED(NetStartup), LINKED(NetCleanup), LINKED(NetOpenTcp), LINKED(NetBindAny),
    LINKED(NetListen), LINKED(NetAccept), LINKED(NetAcceptNow), LINKED(NetLocalPort),
    LINKED(NetConnect), LINKED(NetParseIpv4), LINKED(NetLookupIpv4), LINKED(NetConnectIpv4),
    LINKED(NetConnectIpv4Result), LINKED(NetSend), LINKED(NetRecv), LINKED(NetSendNow),
    LINKED(NetRecvNow), LINKED(NetLimitDeadLink), LINKED(NetDeadLinkLimitMs),
    LINKED(NetSetSendBuffer), LINKED(NetSetReceiveBuffer), LINKED(NetSendWithoutDelay),
    LINKED(NetWait), LINKED(NetSelectReadable), LINKED(NetShutdown), LINKED(NetShutdownSend),
    LINKED(NetClose),
    // Window.h
    LINKED(WndGetModuleHandle), LINKED(WndLoadSystemCursor), LINKED(WndGetStockBrush),
    LINKED(WndRegisterClass), LINKED(WndAdjustRect), LINKED(WndCreate), LINKED(WndShow),
    LINKED(WndSetActive), LINKED(WndPeekMessage), LINKED(WndTranslateMessage),
    LINKED(WndDispatchMessage), LINKED(WndPostQuitMessage), LINKED(WndDefaultProc),
    LINKED(WndBeginPaint), LINKED(WndEndPaint), LINKED(WndFailureReason)};

#undef LINKED

// The headers whose functions a backend implements: all of platform/ but the program's entry,
// which the client implements and each backend's entry point calls.
std::vector<std::filesystem::path> InterfaceHeaders() {
    std::vector<std::filesystem::path> headers;
    for (const auto& entry : std::filesystem::directory_iterator(GAME_PLATFORM_DIR)) {
        if (entry.path().extension() == ".h" && entry.path().filename() != "ProgramEntry.h") {
            headers.push_back(entry.path());
        }
    }
    std::sort(headers.begin(), headers.end());
    return headers;
}

// The functions that a header declares at namespace scope: a declaration starts its line (members
// are indented), and its name is followed by its parameter list. Inline definitions and
// static_asserts are the header's own.
std::set<std::string> DeclaredFunctions(const std::filesystem::path& header) {
    static const std::regex DECLARATION(R"(^(?:\[\[\w+\]\]\s*)?[A-Za-z_][\w:<>]*\**\s+\**(\w+)\()");
    std::set<std::string> names;
    std::ifstream in(header);
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (line.rfind("inline ", 0) == 0 || line.rfind("static_assert", 0) == 0 ||
            line.rfind("constexpr ", 0) == 0 || line.rfind("using ", 0) == 0) {
            continue;
        }
        if (std::regex_search(line, match, DECLARATION)) {
            names.insert(match[1].str());
        }
    }
    return names;
}

} // namespace

TEST(FakeBackend, NamesEveryFunctionThatTheInterfaceHeadersDeclare) {
    std::set<std::string> linked;
    for (const Linked& entry : LINKED_FUNCTIONS) {
        linked.insert(entry.name);
    }
    std::set<std::string> declared;
    const std::vector<std::filesystem::path> headers = InterfaceHeaders();
    ASSERT_GE(headers.size(), 8u) << "the headers were not found in " << GAME_PLATFORM_DIR;
    for (const std::filesystem::path& header : headers) {
        for (const std::string& name : DeclaredFunctions(header)) {
            declared.insert(name);
            EXPECT_EQ(linked.count(name), 1u)
                << name << " (" << header.filename().string()
                << ") is not named here: add it, and its fake to platform/fake";
        }
    }
    for (const std::string& name : linked) {
        EXPECT_EQ(declared.count(name), 1u) << name << " is declared in no interface header";
    }
}
