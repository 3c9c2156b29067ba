#pragma once
// Three network namespaces on one bridge, made for a test or a benchmark and removed again by its
// destructor: host 0 for the server, hosts 1 and 2 for the players. Each host has one address on
// 10.211.0.0/24; traffic never leaves the bridge. Needs root (ip, nsenter, nft) and Linux.
//
// Each namespace is held by a process of the lab's own (unshare), so that no mount is made for it;
// the links' names carry the prefix given and the process id, so that two runs never share one.

#include "platform/Socket.h"

#include <string>
#include <sys/types.h>
#include <vector>

// The shell words that run a command in the network namespace at the path (nsenter), e.g.
// EnterCommand(lab.Namespace(1)) + " ip addr".
std::string EnterCommand(const std::string& path);

class NetLab {
  public:
    static constexpr int HOSTS = 3;

    explicit NetLab(const std::string& prefix);
    ~NetLab();
    NetLab(const NetLab&) = delete;
    NetLab& operator=(const NetLab&) = delete;

    // True when every namespace, link and address is in place.
    bool Ready() const { return ready; }

    // The host's network namespace, as a path that nsenter and setns take.
    const std::string& Namespace(int host) const {
        return namespaces[static_cast<std::size_t>(host)];
    }
    std::string Address(int host) const;

    // A new TCP socket that lives in the host's namespace (the calling thread enters it for the
    // call only); invalid on failure.
    Socket OpenTcpIn(int host) const;

    // The command with its arguments prefixed so that it runs in the host's namespace.
    std::vector<std::string> CommandIn(int host, const std::vector<std::string>& command) const;

    // Drops every packet that enters or leaves the host, with an nftables table of its own; false
    // when nft failed.
    bool CutOff(int host) const;

    // Established TCP connections in the host's namespace whose far end is the peer's address.
    int ConnectionsTo(int host, int peer) const;

  private:
    std::string Shell(const std::string& command) const;
    bool Run(const std::string& command) const;
    // Links host number `host`, whose namespace the process `pid` holds, to the bridge by a veth
    // pair named after `name`, and gives it its address; false when a step fails.
    bool JoinBridge(const std::string& name, const std::string& pid, int host) const;

    std::string bridge;
    std::vector<std::string> namespaces; // the namespaces' paths, /proc/PID/ns/net of their holders
    std::vector<pid_t> holders;
    bool ready = false;
};
