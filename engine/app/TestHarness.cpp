/*
 * Runs a headless App for one test and keeps process-wide state from leaking into the next. The
 * constructor starts the App, and the Step calls then drive its frames by hand. Scenes, tweens,
 * modules, input and time are static, so the destructor has to reset them itself.
 */
#include "engine/app/TestHarness.h"

#include "engine/app/App.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/scene/Assets.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/Tween.h"

namespace engine {

TestHarness::TestHarness(double fixedDt) : _capture(std::make_unique<ScopedLogCapture>(true)) {
    SceneRuntime::Reset();
    _app = std::make_unique<App>();
    AppSettings settings;
    settings.headless = true;
    settings.fixedDt = fixedDt;
    settings.seedGiven = true;
    settings.seed = 1;
    std::string error;
    if (!_app->Start(settings, error, false)) Log::Error("TestHarness: " + error);
}

TestHarness::~TestHarness() {
    // The App stops before the modules, tweens and assets are cleared. The log capture is declared
    // before _app and outlives it, so it still catches what teardown logs.
    _app->Stop();
    _app.reset();
    SceneRuntime::Reset();
    Tweens::Clear();
    EngineModules::Clear();
    Assets::ClearCache();
    Input::Reset();
    Time::Reset(true);
    Time::SetTimeScale(1.0f);
    Time::SetTargetFrameRate(-1);
}

bool TestHarness::LoadScene(std::string_view name) {
    return SceneManager::LoadSceneNow(name);
}

void TestHarness::SetInput(InputScript script) {
    _app->SetInputScript(std::move(script));
}

bool TestHarness::SetInputText(std::string_view text) {
    auto parsed = InputScript::Parse(text, "test input");
    if (!parsed) {
        Log::Error(parsed.error);
        return false;
    }
    _app->SetInputScript(std::move(*parsed.script));
    return true;
}

void TestHarness::AddModule(std::unique_ptr<EngineModule> module) {
    EngineModules::Register(std::move(module));
}

void TestHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) _app->Frame();
}

void TestHarness::StepSeconds(double seconds) {
    // The slack absorbs rounding: 30 frames of 1/60 s may sum to just under 0.5, and
    // StepSeconds(0.5) would then run a 31st.
    const double end = Time::UnscaledTimeSinceStart() + seconds - 1e-9;
    // A suspended app's frames pass no time: one frame, then back to the test.
    while (Time::UnscaledTimeSinceStart() < end) {
        _app->Frame();
        if (App::IsSuspended()) break;
    }
}

long TestHarness::frame() const {
    return Time::FrameCount();
}

}  // namespace engine
