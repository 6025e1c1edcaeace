// render_figures: prints how the renderer performs on the showcase scene with many mannequins:
// frame time and draw calls at a given size on whatever GL this machine has (llvmpipe in CI), and
// how many times the canvas rebuilt its mesh over frames in which nothing on it changed.
//
//   render_figures [--mannequins N] [--frames N] [--size WxH] [--no-shadows] [--template PATH]
//                  [--screenshot FILE.png] [--compare REFERENCE.png]
//   render_figures --level [--frames N] [--size WxH] [--screenshot FILE.png]
//
// --level renders a real level instead: the game as a new player starts it (first scene, its
// start-up, the first level's lobby, then the battle with its first waves), in a throw-away data
// directory, and times the frames of the battle.
//
// The figures are copies of the showcase's primitive figure, or of a template file such as the
// animated mannequin (characters/Mannequin.json) when --template names one. --screenshot writes the
// last timed frame and --compare measures how far that frame is from an earlier screenshot, to
// check that a renderer change keeps the look (frames are deterministic: fixed time step).
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "client/components/GameComponents.h"
#include "client/debug/GameDebugWindow.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "client/view/GameStartup.h"
#include "engine/anim/AnimationModule.h"
#include "engine/app/App.h"
#include "engine/core/Paths.h"
#include "engine/ecs/Ecs.h"
#include "engine/ecs/ui/UiEvents.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/Screen.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/sdk/runtime/SdkModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiModule.h"

using namespace engine;

namespace {

struct FrameTimes {
    std::vector<double> ms;
    double finishMs = 0;  // waiting in glFinish for the last rasterisation
    double cpuPerFrame = 0;
    double Median() const { return ms[ms.size() / 2]; }
    double Mean() const {
        double sum = 0;
        for (double v : ms) sum += v;
        return sum / static_cast<double>(ms.size());
    }
    double P95() const { return ms[ms.size() * 95 / 100]; }
};

// Times `frames` whole frames. The main thread's own CPU time is kept too: llvmpipe's vertex work
// runs there, and unlike wall time it hardly moves when other programs load the machine.
FrameTimes TimeFrames(App& app, int frames) {
    auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    FrameTimes times;
    const double cpu0 = threadMs();
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        app.Frame();
        const auto t1 = std::chrono::steady_clock::now();
        glFinish();
        times.finishMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
        times.ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    times.cpuPerFrame = (threadMs() - cpu0) / frames;
    times.finishMs /= frames;
    std::sort(times.ms.begin(), times.ms.end());
    return times;
}

// The first level as a new player meets it, rendered offscreen; prints its frame figures.
int RenderLevel(int frames, int width, int height, const std::string& screenshot) {
    std::string dataDir = (std::filesystem::temp_directory_path() / "gs-figures-XXXXXX").string();
    if (::mkdtemp(dataDir.data()) == nullptr) {
        std::fprintf(stderr, "render_figures: no temporary data directory\n");
        return 1;
    }
    physics::RegisterPhysicsModule();
    nav::RegisterNavModule();
    RegisterAnimationModule();
    EngineModules::Register(std::make_unique<RenderModule>());
    EngineModules::Register(std::make_unique<UiModule>());
    EngineModules::Register(std::make_unique<sdk::SdkModule>());
    sdk::RegisterSdkComponents();
    Client::RegisterAdsTypes();
    Client::InstallGameDebugWindow();

    App app;
    AppSettings settings;
    settings.headless = true;
    settings.fixedDt = 0.02;
    settings.dataDir = dataDir;
    std::string error;
    int status = 0;
    if (!app.Start(settings, error)) {
        std::fprintf(stderr, "render_figures: %s\n", error.c_str());
        status = 1;
    }
    auto* render = EngineModules::Get<RenderModule>();
    auto* ui = EngineModules::Get<UiModule>();
    if (status == 0 && (!render || !render->hasGraphics())) {
        std::fprintf(stderr, "render_figures: no GL context\n");
        status = 1;
    }
    Client::GameStartup* startup = nullptr;
    for (int i = 0; status == 0 && i < 600 && !(startup && startup->world()); ++i) {
        app.Frame();
        startup = FindObjectOfType<Client::GameStartup>();
    }
    if (status == 0 && !(startup && startup->world())) {
        std::fprintf(stderr, "render_figures: the first scene never reached a level\n");
        status = 1;
    }
    if (status == 0) {
        for (int i = 0; i < 60; ++i) app.Frame();  // the lobby opens
        ecs::World& world = *startup->world();
        world.Get<ecs::UiPointerDownEvent>(world.NewEntity()).widgetName = "lobby.start";
        for (int i = 0; i < 300; ++i) app.Frame();  // the battle begins, the first waves come out
        const FrameTimes t = TimeFrames(app, frames);
        if (!screenshot.empty() && !Screenshot::Save(screenshot, width, height)) status = 1;
        const RenderStats stats = render->stats();
        std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        std::printf("level: %s from the first scene, in battle, %d x %d\n",
                    startup->gameObject().scene() ? startup->gameObject().scene()->name().c_str() : "?",
                    width, height);
        std::printf(
            "level frame time over %d frames: mean %.2f ms, median %.2f ms, p95 %.2f ms (target: median < 16 "
            "ms)\n",
            frames, t.Mean(), t.Median(), t.P95());
        std::printf("main thread CPU per frame: %.2f ms, waiting for the rasteriser at the end: %.2f ms\n",
                    t.cpuPerFrame, t.finishMs);
        std::printf("draw calls: 3D %d (instances %d, shadow casters %d, effect quads %d) + canvas %d = %d\n",
                    stats.drawCalls, stats.instances, stats.shadowCasters, stats.effectQuads,
                    ui->lastDrawCalls(), stats.drawCalls + ui->lastDrawCalls());
    }
    app.Stop();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int mannequins = 200, frames = 120, width = 540, height = 960;
    bool shadows = true, level = false;
    std::string templatePath, screenshot, reference;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--no-shadows"))
            shadows = false;
        else if (!std::strcmp(argv[i], "--level"))
            level = true;
        else if (hasValue && !std::strcmp(argv[i], "--mannequins"))
            mannequins = std::atoi(argv[++i]);
        else if (hasValue && !std::strcmp(argv[i], "--frames"))
            frames = std::max(1, std::atoi(argv[++i]));
        else if (hasValue && !std::strcmp(argv[i], "--size"))
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (hasValue && !std::strcmp(argv[i], "--template"))
            templatePath = argv[++i];
        else if (hasValue && !std::strcmp(argv[i], "--screenshot"))
            screenshot = argv[++i];
        else if (hasValue && !std::strcmp(argv[i], "--compare"))
            reference = argv[++i];
        else {
            std::fprintf(stderr, "render_figures: unknown or incomplete option %s\n", argv[i]);
            return 2;
        }
    }
    RenderOptions::Get().forceGraphics = true;
    RenderOptions::Get().width = width;
    RenderOptions::Get().height = height;
    Screen::SetSize(width, height);
    if (level) {
        return RenderLevel(frames, width, height, screenshot);
    }
    EngineModules::Register(std::make_unique<RenderModule>());
    EngineModules::Register(std::make_unique<UiModule>());

    App app;
    AppSettings settings;
    settings.headless = true;
    settings.fixedDt = 1.0 / 60.0;
    settings.scene = "Showcase";
    std::string error;
    if (!app.Start(settings, error)) {
        std::fprintf(stderr, "render_figures: %s\n", error.c_str());
        return 1;
    }
    auto* render = EngineModules::Get<RenderModule>();
    auto* ui = EngineModules::Get<UiModule>();
    if (!render || !render->hasGraphics()) {
        std::fprintf(stderr, "render_figures: no GL context\n");
        return 1;
    }
    std::shared_ptr<const Template> tmpl;
    if (!templatePath.empty()) {
        tmpl = Assets::TryLoad<Template>(templatePath);
        if (!tmpl) {
            std::fprintf(stderr, "render_figures: cannot load template %s\n", templatePath.c_str());
            return 1;
        }
    } else {
        GameObject* source = GameObject::Find("Player1");
        if (!source) {
            std::fprintf(stderr, "render_figures: the showcase has no Player1 figure\n");
            return 1;
        }
        tmpl = Template::FromObject(*source);
    }
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(mannequins)))));
    for (int i = 0; i < mannequins; ++i) {
        const float x = (static_cast<float>(i % side) - side * 0.5f) * 1.1f;
        const float z = 6.0f + static_cast<float>(i / side) * 1.3f;
        Instantiate(*tmpl, Vector3(x, 0, z), math::Euler({0, 180.0f + 7.0f * (i % 11), 0}));
    }
    if (!shadows)
        for (Light* l : FindObjectsOfType<Light>()) l->shadows = false;
    int renderers = 0;
    for (MeshRenderer* m : FindObjectsOfType<MeshRenderer>()) renderers += m->isActiveAndEnabled() ? 1 : 0;

    // Warm up (shader compilation, glyph rasterising, first uploads), then time whole frames.
    for (int i = 0; i < 10; ++i) app.Frame();
    const FrameTimes times = TimeFrames(app, frames);
    if (!screenshot.empty() && !Screenshot::Save(screenshot, width, height)) return 1;
    std::string compared;
    if (!reference.empty()) {
        std::string loadError;
        const Bitmap ref = Bitmap::Load(reference, &loadError);
        const Bitmap now = Screenshot::Capture(width, height);
        if (ref.width() != now.width() || ref.height() != now.height()) {
            std::fprintf(stderr, "render_figures: %s: %s\n", reference.c_str(),
                         ref.empty() ? loadError.c_str() : "not the size of this frame");
            return 1;
        }
        long differing = 0;
        double total = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
                const Rgba8 a = now.At(x, y), b = ref.At(x, y);
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                total += d;
                differing += d > 24 ? 1 : 0;
            }
        const double pixels = static_cast<double>(now.width()) * now.height();
        char line[200];
        std::snprintf(line, sizeof line,
                      "against %s: mean channel difference %.3f / 255, pixels off by more than 24: %.2f %%\n",
                      reference.c_str(), total / pixels, 100.0 * static_cast<double>(differing) / pixels);
        compared = line;
    }
    const RenderStats stats = render->stats();

    // Canvas rebuilds while nothing on it changes: the moving canvas particles are switched off.
    if (GameObject* c = GameObject::Find("Canvas/Celebration")) c->SetActive(false);
    Canvas* canvas = FindObjectOfType<Canvas>();
    app.Frame();  // the frame that hides the particles changes the canvas once
    const int before = canvas ? canvas->rebuildCount() : 0;
    for (int i = 0; i < 60; ++i) app.Frame();
    const int rebuilds = canvas ? canvas->rebuildCount() - before : -1;

    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("size: %d x %d, figures added: %d (%s), mesh renderers: %d\n", width, height, mannequins,
                templatePath.empty() ? "showcase figure, 6 parts" : templatePath.c_str(), renderers);
    std::printf("frame time over %d frames: mean %.2f ms, median %.2f ms, p95 %.2f ms (target < 16 ms)\n",
                frames, times.Mean(), times.Median(), times.P95());
    std::printf("main thread CPU per frame: %.2f ms, waiting for the rasteriser at the end: %.2f ms\n",
                times.cpuPerFrame, times.finishMs);
    std::printf(
        "draw calls: 3D %d (instances %d, shadow casters %d, effect quads %d) + canvas %d = %d (target < "
        "100)\n",
        stats.drawCalls, stats.instances, stats.shadowCasters, stats.effectQuads, ui->lastDrawCalls(),
        stats.drawCalls + ui->lastDrawCalls());
    std::printf("canvas rebuilds over 60 unchanged frames: %d\n", rebuilds);
    if (!compared.empty()) std::printf("%s", compared.c_str());
    app.Stop();
    return 0;
}
