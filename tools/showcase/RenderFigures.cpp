// render_figures: prints how the renderer performs on the showcase scene with many mannequins:
// frame time and draw calls at a given size on whatever GL this machine has (llvmpipe in CI), and
// how many times the canvas rebuilt its mesh over frames in which nothing on it changed.
//
//   render_figures [--mannequins N] [--frames N] [--size WxH] [--no-shadows] [--template PATH]
//                  [--screenshot FILE.png] [--compare REFERENCE.png]
//   render_figures --level [--frames N] [--size WxH] [--screenshot FILE.png] [--compare REFERENCE.png]
//   render_figures --battle N [--hurt] [--warmup FRAMES] [--frames N] [--size WxH] [--no-shadows]
//                  [--screenshot FILE.png] [--compare REFERENCE.png]
//
// --level renders a real level instead: the game as a new player starts it (first scene, its
// start-up, the first level's lobby, then the battle with its first waves), in a throw-away data
// directory, and times the frames of the battle.
// --battle N renders a generated battle: the last level (Level18) in battle with its wave points
// removed and its door unbreakable, N enemy units of its waves (soldiers, spearmen and archers)
// spread over the lane between the wave points and the gate; after --warmup frames (300 unless
// told) the crowd is on its way to the gate and the frames are timed. --hurt starts every unit at
// 70 % health, so that each shows its health bar.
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

#include "client/GameInstall.h"
#include "client/components/CharacterComponents.h"
#include "client/components/DeathComponents.h"
#include "client/components/GameComponents.h"
#include "client/components/WaveComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/debug/GameDebugWindow.h"
#include "client/services/GameService.h"
#include "client/services/ads/RegisterAdsTypes.h"
#include "client/systems/GameExtension.h"
#include "client/view/EnemyWavePoint.h"
#include "client/view/GameStartup.h"
#include "client/view/HealthBar_InstanceCanvas.h"
#include "engine/anim/AnimationModule.h"
#include "engine/app/App.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/ecs/Ecs.h"
#include "engine/ecs/ui/UiEvents.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/Bitmap.h"
#include "engine/render/FigureDetail.h"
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
    double processCpuPerFrame = 0;  // all threads, the rasteriser's too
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
    auto cpuMs = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    FrameTimes times;
    const double cpu0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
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
    times.cpuPerFrame = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu0) / frames;
    times.processCpuPerFrame = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0) / frames;
    times.finishMs /= frames;
    std::sort(times.ms.begin(), times.ms.end());
    return times;
}

void PrintFrameFigures(const FrameTimes& t, int frames, const RenderModule& render, const UiModule& ui) {
    const RenderStats stats = render.stats();
    std::printf(
        "frame time over %d frames: mean %.2f ms, median %.2f ms, p95 %.2f ms (target: median < 16 ms)\n",
        frames, t.Mean(), t.Median(), t.P95());
    std::printf(
        "main thread CPU per frame: %.2f ms, waiting for the rasteriser at the end: %.2f ms, all threads' "
        "CPU: "
        "%.2f ms\n",
        t.cpuPerFrame, t.finishMs, t.processCpuPerFrame);
    std::printf("draw calls: 3D %d (instances %d, shadow casters %d, effect quads %d) + canvas %d = %d\n",
                stats.drawCalls, stats.instances, stats.shadowCasters, stats.effectQuads, ui.lastDrawCalls(),
                stats.drawCalls + ui.lastDrawCalls());
    std::printf("triangles: main pass %lld, shadow pass %lld\n", stats.triangles, stats.shadowTriangles);
    const std::vector<int>& levels = render.figuresAtLevel();
    if (levels.empty()) return;
    std::printf("figures in view by detail: full %d", levels[0]);
    const auto& settings = FigureDetailSettings::Current().levels;
    for (size_t i = 0; i + 1 < levels.size() && i < settings.size(); ++i)
        std::printf(", under %g px%s %d", settings[i].belowPixels, settings[i].standIn ? " (stand-in)" : "",
                    levels[i + 1]);
    std::printf("\n");
}

// How far the frame now on screen is from the screenshot `reference`, as a line for the figures;
// false (with a message) when the reference cannot be read or is another size.
bool CompareWith(const std::string& reference, int width, int height, std::string& out) {
    std::string loadError;
    const Bitmap ref = Bitmap::Load(reference, &loadError);
    const Bitmap now = Screenshot::Capture(width, height);
    if (ref.width() != now.width() || ref.height() != now.height()) {
        std::fprintf(stderr, "render_figures: %s: %s\n", reference.c_str(),
                     ref.empty() ? loadError.c_str() : "not the size of this frame");
        return false;
    }
    long differing = 0, changed = 0;
    int largest = 0;
    double total = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            const Rgba8 a = now.At(x, y), b = ref.At(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            differing += d > 24 ? 1 : 0;
            changed += d > 0 ? 1 : 0;
            largest = std::max(largest, d);
        }
    const double pixels = static_cast<double>(now.width()) * now.height();
    char line[300];
    std::snprintf(line, sizeof line,
                  "against %s: mean channel difference %.3f / 255, pixels off by more than 24: %.2f %%, "
                  "pixels that differ at all: %ld (largest difference %d)\n",
                  reference.c_str(), total / pixels, 100.0 * static_cast<double>(differing) / pixels, changed,
                  largest);
    out = line;
    return true;
}

// The game's modules in a throw-away data directory, started offscreen at 0.02 s a frame.
class GameRun {
public:
    explicit GameRun(const std::string& scene) {
        _dataDir = (std::filesystem::temp_directory_path() / "gs-figures-XXXXXX").string();
        if (::mkdtemp(_dataDir.data()) == nullptr) {
            std::fprintf(stderr, "render_figures: no temporary data directory\n");
            _dataDir.clear();
            return;
        }
        Client::InstallGame();
        AppSettings settings;
        settings.headless = true;
        settings.fixedDt = 0.02;
        settings.dataDir = _dataDir;
        if (!scene.empty()) settings.scene = scene;
        std::string error;
        if (!app.Start(settings, error)) {
            std::fprintf(stderr, "render_figures: %s\n", error.c_str());
            return;
        }
        render = EngineModules::Get<RenderModule>();
        ui = EngineModules::Get<UiModule>();
        if (!render || !render->hasGraphics() || !ui) {
            std::fprintf(stderr, "render_figures: no GL context\n");
            return;
        }
        _ok = true;
    }
    ~GameRun() {
        app.Stop();
        std::error_code ec;
        if (!_dataDir.empty()) std::filesystem::remove_all(_dataDir, ec);
    }
    bool ok() const { return _ok; }
    // Runs frames until the scene's start-up has its world (at most `frames`).
    Client::GameStartup* WaitForWorld(int frames) {
        Client::GameStartup* startup = nullptr;
        for (int i = 0; i < frames && !(startup && startup->world()); ++i) {
            app.Frame();
            startup = FindObjectOfType<Client::GameStartup>();
        }
        return startup && startup->world() ? startup : nullptr;
    }
    static void PressStart(Client::GameStartup& startup) {
        ecs::World& world = *startup.world();
        world.Get<ecs::UiPointerDownEvent>(world.NewEntity()).widgetName = "lobby.start";
    }

    App app;
    RenderModule* render = nullptr;
    UiModule* ui = nullptr;

private:
    std::string _dataDir;
    bool _ok = false;
};

// The first level as a new player meets it, rendered offscreen; prints its frame figures.
int RenderLevel(int frames, int width, int height, const std::string& screenshot,
                const std::string& reference) {
    GameRun run("");
    if (!run.ok()) return 1;
    Client::GameStartup* startup = run.WaitForWorld(600);
    if (!startup) {
        std::fprintf(stderr, "render_figures: the first scene never reached a level\n");
        return 1;
    }
    for (int i = 0; i < 60; ++i) run.app.Frame();  // the lobby opens
    GameRun::PressStart(*startup);
    for (int i = 0; i < 300; ++i) run.app.Frame();  // the battle begins, the first waves come out
    const FrameTimes t = TimeFrames(run.app, frames);
    if (!screenshot.empty() && !Screenshot::Save(screenshot, width, height)) return 1;
    std::string compared;
    if (!reference.empty() && !CompareWith(reference, width, height, compared)) return 1;
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("level: %s from the first scene, in battle, %d x %d\n",
                startup->gameObject().scene() ? startup->gameObject().scene()->name().c_str() : "?", width,
                height);
    PrintFrameFigures(t, frames, *run.render, *run.ui);
    std::printf("%s", compared.c_str());
    return 0;
}

// The enemy mix of the last level's waves: soldiers, spearmen and archers in equal numbers.
constexpr const char* kBattleTemplates[] = {
    "characters/game/MeleeSoldier.json",
    "characters/game/Spearman.json",
    "characters/game/Archer.json",
};

// A generated battle of `units` enemies on the last level (see the top), rendered offscreen.
int RenderBattle(int units, bool hurt, int warmup, int frames, int width, int height, bool shadows,
                 const std::string& screenshot, const std::string& reference) {
    GameRun run("levels/Level18");
    if (!run.ok()) return 1;
    Client::GameStartup* startup = run.WaitForWorld(60);
    if (!startup) {
        std::fprintf(stderr, "render_figures: levels/Level18 never reached its world\n");
        return 1;
    }
    GameRun::PressStart(*startup);
    run.app.Frame();
    run.app.Frame();
    ecs::World& world = *startup->world();
    auto& games = world.GetFilter<ecs::Filter<ecs::Inc<Client::Game>>>();
    if (games.Count() != 1 || world.Get<Client::Game>(games.Entity(0)).state != Client::Game::State::Game) {
        std::fprintf(stderr, "render_figures: the lobby's start did not begin the battle\n");
        return 1;
    }
    // No more spawns and a gate that holds: the battle goes on unchanged while it is measured.
    auto& points = world.GetFilter<ecs::Filter<ecs::Inc<Client::WavePoint>>>();
    std::vector<int> doomed;
    for (int i = 0; i < points.Count(); ++i) doomed.push_back(points.Entity(i));
    for (int e : doomed) world.DestroyEntity(e);
    auto& doors = world.GetFilter<ecs::Filter<ecs::Inc<Client::Door, Client::Health>>>();
    for (int i = 0; i < doors.Count(); ++i) {
        Client::Health& health = world.Get<Client::Health>(doors.Entity(i));
        health.max = health.cur = 1 << 30;
    }
    const Client::SceneData* data = startup->sceneData.get();
    const Client::Config* config = startup->config.get();
    Client::GameService* service = startup->gameService();
    const Transform* door = service ? service->doorTarget.transform.get() : nullptr;
    std::vector<Vector3> origins;
    if (data)
        for (const auto& ref : data->enemyWavePoints)
            if (const Client::EnemyWavePoint* point = ref.get())
                origins.push_back(point->transform().position());
    if (origins.empty() || door == nullptr || config == nullptr) {
        std::fprintf(stderr, "render_figures: levels/Level18 has no wave point, door or configuration\n");
        return 1;
    }
    std::vector<std::shared_ptr<const Template>> templates;
    for (const char* path : kBattleTemplates) {
        templates.push_back(Assets::TryLoad<Template>(path));
        if (!templates.back()) {
            std::fprintf(stderr, "render_figures: cannot load template %s\n", path);
            return 1;
        }
    }
    Random::Seed(12);
    for (int i = 0; i < units; ++i) {
        const Vector3 origin = origins[static_cast<size_t>(i) % origins.size()];
        Vector3 toDoor = door->position() - origin;
        toDoor.y = 0;
        const Vector3 side = glm::normalize(Vector3(-toDoor.z, 0, toDoor.x));
        const Vector3 at = origin + toDoor * Random::Range(0.0f, 0.6f) + side * Random::Range(-5.0f, 5.0f);
        const Quaternion facing = glm::quatLookAt(glm::normalize(-toDoor), Vector3(0, 1, 0));
        const int unit = Client::GameExtension::CreateCharacter(
            world, *service, *config, *templates[static_cast<size_t>(i) % templates.size()], at, facing, 1);
        if (hurt) {  // as after a first hit: the bar shows (HealthBarSystem shows it on damage)
            Client::Health& health = world.Get<Client::Health>(unit);
            health.cur = health.max * 7 / 10;
            if (Client::HealthBar_InstanceCanvas* bar = world.Get<Client::HealthBar>(unit).view.get()) {
                bar->SetFillAmount(0.7f);
                bar->gameObject().SetActive(true);
            }
        }
    }
    if (!shadows)
        for (Light* l : FindObjectsOfType<Light>()) l->shadows = false;
    for (int i = 0; i < warmup; ++i) run.app.Frame();
    const FrameTimes t = TimeFrames(run.app, frames);
    if (!screenshot.empty() && !Screenshot::Save(screenshot, width, height)) return 1;
    std::string compared;
    if (!reference.empty() && !CompareWith(reference, width, height, compared)) return 1;
    int renderers = 0;
    for (MeshRenderer* m : FindObjectsOfType<MeshRenderer>()) renderers += m->isActiveAndEnabled() ? 1 : 0;
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf(
        "battle: levels/Level18, %d units placed%s, %zu alive, %d mesh renderers, %d x %d, %d warm-up "
        "frames\n",
        units, hurt ? " at 70 % health" : "", service->teamBTransforms.size(), renderers, width, height,
        warmup);
    PrintFrameFigures(t, frames, *run.render, *run.ui);
    std::printf("%s", compared.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int mannequins = 200, frames = 120, width = 540, height = 960;
    int battle = -1, warmup = 300;
    bool shadows = true, level = false, hurt = false;
    std::string templatePath, screenshot, reference;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--no-shadows"))
            shadows = false;
        else if (!std::strcmp(argv[i], "--hurt"))
            hurt = true;
        else if (!std::strcmp(argv[i], "--level"))
            level = true;
        else if (hasValue && !std::strcmp(argv[i], "--battle"))
            battle = std::max(0, std::atoi(argv[++i]));
        else if (hasValue && !std::strcmp(argv[i], "--warmup"))
            warmup = std::max(0, std::atoi(argv[++i]));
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
    if (level || battle >= 0) {
        if (battle >= 0)
            return RenderBattle(battle, hurt, warmup, frames, width, height, shadows, screenshot, reference);
        return RenderLevel(frames, width, height, screenshot, reference);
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
    if (!reference.empty() && !CompareWith(reference, width, height, compared)) return 1;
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
    std::printf(
        "main thread CPU per frame: %.2f ms, waiting for the rasteriser at the end: %.2f ms, all threads' "
        "CPU: "
        "%.2f ms\n",
        times.cpuPerFrame, times.finishMs, times.processCpuPerFrame);
    std::printf(
        "draw calls: 3D %d (instances %d, shadow casters %d, effect quads %d) + canvas %d = %d (target < "
        "100)\n",
        stats.drawCalls, stats.instances, stats.shadowCasters, stats.effectQuads, ui->lastDrawCalls(),
        stats.drawCalls + ui->lastDrawCalls());
    std::printf("triangles: main pass %lld, shadow pass %lld\n", stats.triangles, stats.shadowTriangles);
    std::printf("canvas rebuilds over 60 unchanged frames: %d\n", rebuilds);
    if (!compared.empty()) std::printf("%s", compared.c_str());
    app.Stop();
    return 0;
}
