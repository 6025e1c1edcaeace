// Opening a link in the user's browser. Only http and https addresses are opened; the address is
// passed as a single argument to xdg-open, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Url {
public:
    // Returns false (and logs why) when the address is refused or the opener cannot be started.
    static bool Open(std::string_view url);
    static bool IsAllowed(std::string_view url);  // http:// or https:// with a host, no control characters
    // Replaces the opener (tests, headless runs). An empty function restores xdg-open.
    static void SetOpener(std::function<bool(const std::string&)> opener);
};

// Whether the machine has a network: any interface other than loopback is up and running.
bool IsNetworkReachable();

}  // namespace engine
