// Opening a link in the user's browser. Only http and https addresses are opened; the address is
// passed as a single argument to xdg-open, never through a shell.
//
// Decisions: the check is deliberately narrow (scheme, a host, a numeric port if any, no spaces
// or control characters) because the address usually comes from configuration or a server; a
// refusal names the reason in the log. xdg-open is started by a double fork, so the game never
// waits for the browser and never leaves a zombie behind; a failed exec is reported back through
// a close-on-exec pipe, which is how Open knows that xdg-open could not be started.
#pragma once

#include <functional>
#include <optional>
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
    // Starts `program` (looked up on PATH) with the single `argument`, detached, and returns
    // whether it could be started. The default opener is Launch("xdg-open", url).
    static bool Launch(const std::string& program, const std::string& argument);
};

// Whether the machine has a network: any interface other than loopback is up and running.
bool IsNetworkReachable();
// Makes IsNetworkReachable return a fixed answer (tests, simulated offline runs); nullopt restores
// the interface check.
void SetNetworkReachableOverride(std::optional<bool> reachable);
// Replaces how reachability is found out when no override is set (the browser asks the page);
// an empty function restores the network interfaces check.
void SetNetworkReachableProbe(std::function<bool()> probe);

}  // namespace engine
