// The datagram contract cases' network on the scripted sockets: every case starts on an empty
// script with the one broadcast address that GAME_TEST_BROADCAST names, as with_lan_interface.sh
// gives the real backend an interface of the test's own.
#include "platform/fake/ScriptedDatagram.h"
#include "platform/fake/ScriptedNet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class ResetBeforeEachCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*test*/) override {
        ScriptedNetReset({});
        std::vector<Ipv4Address> broadcast;
        Ipv4Address address;
        if (NetParseIpv4(std::getenv("GAME_TEST_BROADCAST"), address)) {
            broadcast.push_back(address);
        }
        ScriptedBroadcastAddresses(broadcast);
    }
};

// Registered before main runs the cases; GoogleTest owns the listener from then on.
const bool RESET_REGISTERED = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachCase);
    return true;
}();

} // namespace
