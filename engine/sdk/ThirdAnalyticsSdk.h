// The third analytics SDK: the game only starts it. Initialize logs the start once per process.
#pragma once

namespace engine::sdk {

class ThirdAnalyticsSdk {
public:
    static void Initialize();
    static bool IsStarted();
    static void Reset();  // tests
};

}  // namespace engine::sdk
