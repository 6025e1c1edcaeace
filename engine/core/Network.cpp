/*
 * Decides reachability from the first source that has an answer: the fixed override, then the
 * installed probe, then a scan of the system's network interfaces.
 */
#include <ifaddrs.h>
#include <net/if.h>

#include <functional>
#include <optional>
#include <utility>

#include "engine/core/Url.h"

namespace engine {
namespace {

std::optional<bool>& Override() {
    static std::optional<bool> value;
    return value;
}

std::function<bool()>& Probe() {
    static std::function<bool()> probe;
    return probe;
}

}  // namespace

bool IsNetworkReachable() {
    if (Override()) return *Override();
    if (Probe()) return Probe()();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* ifa = list; ifa && !reachable; ifa = ifa->ifa_next) {
        const unsigned flags = ifa->ifa_flags;
        // Loopback is ruled out because it is normally up even offline. One running interface is
        // enough; no traffic is sent to prove the connection.
        reachable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

void SetNetworkReachableOverride(std::optional<bool> reachable) {
    Override() = reachable;
}

void SetNetworkReachableProbe(std::function<bool()> probe) {
    Probe() = std::move(probe);
}

}  // namespace engine
