// The social SDK: the game only starts it, with no callbacks. Initialize logs the start once per
// process.
#pragma once

namespace engine::sdk {

class SocialSdk {
public:
    static void Initialize();
    static bool IsStarted();
    static void Reset();  // tests
};

}  // namespace engine::sdk
