#include "tests/support/NetLab.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Interface names are at most 15 characters: the prefix is kept short by the callers. Each lab
// of a process gets names of its own, as removing the links of the one before takes a moment.
std::string Tag(const std::string& prefix) {
    static int labs = 0;
    return prefix + std::to_string(getpid() % 100000) + "n" + std::to_string(labs++ % 100);
}

} // namespace

// Enters only the namespace's network: `ip netns exec` and `ip -n` also remount the root, which
// fails where the root is no mount point (a chroot).
std::string EnterCommand(const std::string& path) {
    return "nsenter --net=" + path;
}

namespace {

// A process that holds a new network namespace of its own until it is killed (or for an hour at
// most, should the lab's owner die first): the namespace lives as long as it does, and no mount is
// made for it, as `ip netns add` would.
pid_t HoldNetworkNamespace() {
    pid_t pid = fork();
    if (pid == 0) {
        execl("/usr/bin/unshare", "unshare", "--net", "--", "sleep", "3600",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Whether the holder has entered its namespace: its network namespace is no longer ours.
bool HasOwnNamespace(pid_t pid) {
    char mine[64] = {};
    char its[64] = {};
    const std::string path = "/proc/" + std::to_string(pid) + "/ns/net";
    const ssize_t a = readlink("/proc/self/ns/net", mine, sizeof mine - 1);
    const ssize_t b = readlink(path.c_str(), its, sizeof its - 1);
    return a > 0 && b > 0 && std::string(mine) != std::string(its);
}

bool AwaitOwnNamespace(pid_t pid) {
    for (int poll = 0; poll < 500; ++poll) {
        if (HasOwnNamespace(pid)) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

} // namespace

NetLab::NetLab(const std::string& prefix) {
    const std::string tag = Tag(prefix);
    bridge = tag + "br";
    bool ok = Run("ip link add " + bridge + " type bridge && ip link set " + bridge + " up");
    for (int host = 0; host < HOSTS && ok; ++host) {
        const pid_t holder = HoldNetworkNamespace();
        ok = holder > 0;
        if (!ok) {
            break;
        }
        holders.push_back(holder);
        const std::string pid = std::to_string(holder);
        const std::string path = "/proc/" + pid + "/ns/net";
        namespaces.push_back(path);
        ok = AwaitOwnNamespace(holder) && JoinBridge(tag + "h" + std::to_string(host), pid, host);
    }
    ready = ok;
}

bool NetLab::JoinBridge(const std::string& name, const std::string& pid, int host) const {
    const std::string path = "/proc/" + pid + "/ns/net";
    const std::string outer = name + "o";
    const std::string inner = name + "i";
    return Run("ip link add " + outer + " type veth peer name " + inner) &&
           Run("ip link set " + inner + " netns " + pid) &&
           Run("ip link set " + outer + " master " + bridge + " up") &&
           Run(EnterCommand(path) + " ip addr add " + Address(host) + "/24 dev " + inner) &&
           Run(EnterCommand(path) + " ip link set " + inner + " up") &&
           Run(EnterCommand(path) + " ip link set lo up");
}

NetLab::~NetLab() {
    // A namespace ends with its holder, and with it its end of the veth pair and the other end.
    for (pid_t holder : holders) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    Run("ip link del " + bridge);
}

std::string NetLab::Address(int host) const {
    return "10.211.0." + std::to_string(host + 1);
}

Socket NetLab::OpenTcpIn(int host) const {
    int home = open(("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/ns/net").c_str(),
                    O_RDONLY | O_CLOEXEC);
    int target = open(namespaces[static_cast<std::size_t>(host)].c_str(), O_RDONLY | O_CLOEXEC);
    Socket socket;
    if (home >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0) {
        socket = NetOpenTcp();
        if (setns(home, CLONE_NEWNET) != 0) {
            // A thread left in the wrong namespace would make every later socket wrong.
            std::abort();
        }
    }
    if (home >= 0) {
        close(home);
    }
    if (target >= 0) {
        close(target);
    }
    return socket;
}

std::vector<std::string> NetLab::CommandIn(int host,
                                           const std::vector<std::string>& command) const {
    std::vector<std::string> full{"/usr/bin/nsenter",
                                  "--net=" + namespaces[static_cast<std::size_t>(host)]};
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

bool NetLab::CutOff(int host) const {
    const std::string nft = EnterCommand(namespaces[static_cast<std::size_t>(host)]) + " nft ";
    return Run(nft + "add table inet cut") &&
           Run(nft +
               "\"add chain inet cut in { type filter hook input priority 0 ; policy drop ; }\"") &&
           Run(nft +
               "\"add chain inet cut out { type filter hook output priority 0 ; policy drop ; }\"");
}

int NetLab::ConnectionsTo(int host, int peer) const {
    const std::string listing = Shell(EnterCommand(namespaces[static_cast<std::size_t>(host)]) +
                                      " ss -tnH state established dst " + Address(peer));
    int lines = 0;
    for (char c : listing) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

std::string NetLab::Shell(const std::string& command) const {
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[512];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, count);
    }
    pclose(pipe);
    return output;
}

bool NetLab::Run(const std::string& command) const {
    // What a failing command says is shown, so that a lab that cannot be made tells why.
    const std::string quiet = "out=$( (" + command + ") 2>&1) || { echo \"$out\" >&2; false; }";
    const bool ok = std::system(quiet.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "lab command failed: %s\n", command.c_str());
    }
    return ok;
}
