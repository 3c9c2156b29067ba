// The other end of the contract cases on the scripted sockets: the script, written as a case goes.
#include "platform/fake/ScriptedDatagram.h"
#include "platform/fake/ScriptedNet.h"
#include "tests/platform/net/ContractPeer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Links take connections from here on, clear of those that accepts and connects number from 0.
constexpr int FIRST_LINK_CONNECTION = 100;

int nextConnection = FIRST_LINK_CONNECTION;

// Every case starts on an empty script whose peers stay open, as connections whose other end has
// not sent yet.
class ResetBeforeEachCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*test*/) override {
        ScriptedNetReset({}, ScriptEnd::PEERS_STAY_OPEN);
        nextConnection = FIRST_LINK_CONNECTION;
    }
};

// Registered before main runs the cases; GoogleTest owns the listener from then on.
const bool RESET_REGISTERED = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachCase);
    return true;
}();

} // namespace

std::optional<ContractLink> OpenContractLink() {
    const int local = nextConnection++;
    const int other = nextConnection++;
    return ContractLink{ScriptedConnection(local), ScriptedConnection(other), local};
}

void CloseContractLink(const ContractLink& link) {
    NetClose(link.local);
    NetClose(link.other);
}

bool PeerSends(const ContractLink& link, std::span<const std::uint8_t> bytes) {
    ScriptedArrive(Arrival{link.scripted, ArrivalKind::BYTES,
                           std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    return true;
}

bool PeerSendsNow(const ContractLink& link, std::span<const std::uint8_t> bytes) {
    return PeerSends(link, bytes);
}

void PeerCloses(ContractLink& link) {
    ScriptedArrive(Arrival{link.scripted, ArrivalKind::CLOSE, {}});
}

std::chrono::milliseconds WaitTime() {
    return ScriptedNetTime();
}

const char* CannotGive(ContractNeed need) {
    switch (need) {
    case ContractNeed::REFUSING_PEER:
        return "the scripted peers are the script's servers, which take every connection";
    case ContractNeed::TCP_STACK:
        return "the scripted sockets have no TCP stack in which a port lingers";
    case ContractNeed::FULL_BUFFERS:
        return "a scripted peer has no buffers that fill; ScriptedSendRoom says what NetSendNow "
               "takes (held in tests/server/RecordOutbox_test.cpp)";
    }
    return nullptr;
}
