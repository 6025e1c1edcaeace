// TestHarness: runs scenes headless inside a test with a fixed frame time, optional scripted input,
// and a log capture; its destructor tears everything down (objects, scenes, modules it registered,
// routines, tweens, caches, time, input) so tests do not see each other.
//
//     engine::TestHarness h;               // fixed dt 1/60 s by default
//     ASSERT_TRUE(h.LoadScene("tests/Hooks"));
//     h.Step(10);
//     EXPECT_TRUE(h.log().Contains("Door.Start"));
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/InputScript.h"
#include "engine/core/Log.h"

namespace engine {

class App;
class EngineModule;

class TestHarness {
public:
    explicit TestHarness(double fixedDt = 1.0 / 60.0);
    ~TestHarness();
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    // Loads a scene now (as the first scene of a run). False when it does not exist.
    bool LoadScene(std::string_view name);
    // Plays this script from the next frame on (frame numbers count from the harness's start).
    void SetInput(InputScript script);
    bool SetInputText(std::string_view text);  // parse errors fail the call (and are logged)
    void AddModule(std::unique_ptr<EngineModule> module);

    // Runs `frames` whole frames (steps 1 to 8).
    void Step(int frames = 1);
    // Runs frames until `seconds` of virtual time have passed (or the app is suspended, when no
    // time passes at all).
    void StepSeconds(double seconds);

    CaptureSink& log() { return _capture->sink(); }
    long frame() const;

private:
    std::unique_ptr<ScopedLogCapture> _capture;
    std::unique_ptr<App> _app;
};

}  // namespace engine
