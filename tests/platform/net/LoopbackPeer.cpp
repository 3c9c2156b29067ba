// The other end of the contract cases on the real backends: a socket of this process on loopback.
#include "tests/platform/net/ContractPeer.h"
#include "tests/support/NetTestKit.h"

std::optional<ContractLink> OpenContractLink() {
    const std::optional<LoopbackPair> pair = OpenLoopbackPair();
    if (!pair) {
        return std::nullopt;
    }
    // Both sockets stay open for the caller, who ends them with CloseContractLink.
    return ContractLink{pair->receiver, pair->sender};
}

void CloseContractLink(const ContractLink& link) {
    NetClose(link.local);
    NetClose(link.other);
}

bool PeerSends(const ContractLink& link, std::span<const std::uint8_t> bytes) {
    // A short count or -1 gives false; the size is cast to signed so that -1 compares as a
    // negative number.
    return NetSend(link.other, bytes.data(), bytes.size()) ==
           static_cast<std::ptrdiff_t>(bytes.size());
}

bool PeerSendsNow(const ContractLink& link, std::span<const std::uint8_t> bytes) {
    return NetSendNow(link.other, bytes.data(), bytes.size()) ==
           static_cast<std::ptrdiff_t>(bytes.size());
}

void PeerCloses(ContractLink& link) {
    NetClose(link.other);
    // Leaves an invalid socket behind, so CloseContractLink does not close the same handle twice.
    link.other = Socket{};
}

std::chrono::milliseconds WaitTime() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// Null means the case runs; a text would be its reason to skip.
const char* CannotGive(ContractNeed /*need*/) {
    return nullptr;
}
