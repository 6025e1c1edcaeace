/*
 * Reports whether some network interface other than loopback is up and running, unless an override
 * is set, which then decides the answer.
 */
#include <ifaddrs.h>
#include <net/if.h>

#include <optional>

#include "engine/core/Url.h"

namespace engine {
namespace {

std::optional<bool>& Override() {
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool IsNetworkReachable() {
    if (Override()) return *Override();
    ifaddrs* list = nullptr;
    // A failed query counts as unreachable.
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* ifa = list; ifa && !reachable; ifa = ifa->ifa_next) {
        const unsigned flags = ifa->ifa_flags;
        // Judges by interface flags alone; nothing is sent, so a link without internet access
        // still counts as reachable.
        reachable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

void SetNetworkReachableOverride(std::optional<bool> reachable) {
    Override() = reachable;
}

}  // namespace engine
