/*
 * Keeps typed lists of the scene's drawable components and, once per frame, turns them into
 * submissions for Renderer3D. DrawScene settles each figure's level first, because the mesh loop
 * reads it, then queues meshes, particles, lines and trails and renders them with the first light
 * and the environment taken from the scene file. Render and CaptureIfDue do nothing until
 * hasGraphics() is true, which EnsureGraphics brings about by reusing the current window or
 * opening a hidden one. Screenshots come after drawing, from EndGUI or from the module that took
 * over the capture.
 */
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureDetail.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/Screen.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// The cast decides membership, so callers offer a component to every list and the wrong ones
// ignore it. Nothing checks for duplicates: a component announced twice would be drawn twice.
template <class T>
void Track(std::vector<T*>& list, Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) list.push_back(t);
}
// The component must still be a complete T here. Once its destructor has run down to the base
// class, dynamic_cast yields null and the stale pointer would stay in the list.
template <class T>
void Untrack(std::vector<T*>& list, Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) std::erase(list, t);
}

// Writes out only after every entry has passed, so a bad colour keeps the default whole instead of
// half replaced. Three numbers get alpha 1: [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6, 1).
void ReadColor(const nlohmann::json& j, const char* key, Color& out, const std::string& scene) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_array() || it->size() < 3 || it->size() > 4) {
        Log::Error(scene + ": /settings/render/" + key + ": expected [r, g, b] or [r, g, b, a]");
        return;
    }
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_number()) {
            Log::Error(scene + ": /settings/render/" + key + ": expected numbers");
            return;
        }
        v[i] = (*it)[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
}

// assets/render/figure_detail.json into FigureDetailSettings::Current(); a missing file leaves
// every figure at full detail, a bad one says what was wrong and does the same.
void LoadFigureDetail() {
    FigureDetailSettings& settings = FigureDetailSettings::Current();
    settings = {};
    constexpr const char* kFile = "render/figure_detail.json";
    if (!Assets::Exists(kFile)) return;
    std::string error;
    try {
        if (!settings.Load(Assets::ReadJson(kFile), kFile, &error)) Log::Error("RenderModule: " + error);
    } catch (const AssetError& e) {
        Log::Error(std::string("RenderModule: ") + e.what());
    }
}

}  // namespace

// Defined here rather than in the header because the header only forward-declares Window, and
// destroying a unique_ptr needs the complete type.
RenderModule::RenderModule() = default;
RenderModule::~RenderModule() = default;

// Can be called repeatedly. If the renderer fails to initialise it is dropped again, so
// hasGraphics() stays false and a later call makes a new attempt.
bool RenderModule::EnsureGraphics(std::string* error) {
    if (hasGraphics()) return true;
    if (!Window::Current()) {
        WindowOptions o;
        o.width = RenderOptions::Get().width;
        o.height = RenderOptions::Get().height;
        o.hidden = true;
        o.offscreen = true;
        o.vsync = false;
        _ownedWindow = Window::Create(o, error);
        if (!_ownedWindow) return false;
    }
    _renderer = std::make_unique<Renderer3D>();
    if (!_renderer->Init(error)) {
        _renderer.reset();
        return false;
    }
    // The drawable size is read back from the window because it can differ from the size that was
    // asked for.
    Screen::SetSize(Window::Current()->drawableWidth(), Window::Current()->drawableHeight());
    return true;
}

// Graphics are wanted if a window exists, a screenshot was requested or forceGraphics is set.
// Failing to get them is reported as a run failure only when a screenshot depends on them;
// otherwise it is logged and the run goes on without drawing.
void RenderModule::Startup() {
    LoadFigureDetail();
    const bool wantGraphics = Window::Current() != nullptr || !RenderOptions::Get().screenshot.empty() ||
                              RenderOptions::Get().forceGraphics;
    if (!wantGraphics) return;
    std::string error;
    if (EnsureGraphics(&error)) return;
    if (!RenderOptions::Get().screenshot.empty())
        App::ReportFailure(
            1, "no graphics for the screenshot " + RenderOptions::Get().screenshot + ": " + error);
    else
        Log::Error("RenderModule: no graphics: " + error);
}

// The renderer goes first: its destructor deletes GL objects and needs the window's context alive.
// The lists hold borrowed pointers, so clearing them destroys no component.
void RenderModule::Shutdown() {
    _renderer.reset();
    _ownedWindow.reset();
    _meshes.clear();
    _particles.clear();
    _lines.clear();
    _trails.clear();
    _figures.clear();
    ++_figureEpoch;
}

// Starts from the defaults so that nothing of the previous scene's look carries over. Each key is
// optional, and one of the wrong type is logged and keeps its default while the others are still
// read.
void RenderModule::OnSceneLoaded(Scene& scene) {
    _env = EnvironmentSetup{};
    const auto& settings = scene.settings();
    auto it = settings.find("render");
    if (it == settings.end()) return;
    const std::string where = scene.path().empty() ? scene.name() : scene.path();
    if (!it->is_object()) {
        Log::Error(where + ": /settings/render: expected an object");
        return;
    }
    const auto& r = *it;
    auto readBool = [&](const char* key, bool& out) {
        if (auto b = r.find(key); b != r.end()) {
            if (b->is_boolean())
                out = b->get<bool>();
            else
                Log::Error(where + ": /settings/render/" + key + ": expected true or false");
        }
    };
    auto readFloat = [&](const char* key, float& out) {
        if (auto f = r.find(key); f != r.end()) {
            if (f->is_number())
                out = f->get<float>();
            else
                Log::Error(where + ": /settings/render/" + key + ": expected a number");
        }
    };
    readBool("sky", _env.sky);
    readBool("fog", _env.fog);
    readFloat("fogStart", _env.fogStart);
    readFloat("fogEnd", _env.fogEnd);
    ReadColor(r, "skyTop", _env.skyTop, where);
    ReadColor(r, "skyHorizon", _env.skyHorizon, where);
    ReadColor(r, "skyGround", _env.skyGround, where);
    ReadColor(r, "fogColor", _env.fogColor, where);
    ReadColor(r, "clearColor", _env.clearColor, where);
}

void RenderModule::OnComponentAdded(Component& c) {
    Track(_meshes, c);
    Track(_particles, c);
    Track(_lines, c);
    Track(_trails, c);
    if (dynamic_cast<FigureDetail*>(&c)) {
        Track(_figures, c);
        ++_figureEpoch;
    }
}

void RenderModule::OnComponentRemoved(Component& c) {
    Untrack(_meshes, c);
    Untrack(_particles, c);
    Untrack(_lines, c);
    Untrack(_trails, c);
    if (dynamic_cast<FigureDetail*>(&c)) {
        Untrack(_figures, c);
        ++_figureEpoch;
    }
}

// Needs _renderer and a current window. Render checks hasGraphics() first; a tool calling this
// directly must have had EnsureGraphics succeed.
void RenderModule::DrawScene() {
    Renderer3D& r = *_renderer;
    Window* w = Window::Current();
    Screen::SetSize(w->drawableWidth(), w->drawableHeight());
    r.BeginFrame();
    Camera* cam = Camera::main();
    CameraView view;
    if (cam) {
        view = cam->View();
    } else {
        view.width = static_cast<float>(Screen::width());
        view.height = static_cast<float>(Screen::height());
    }
    // Each figure's level of detail for this frame, then its parts drawn by it.
    const FigureDetailSettings& figureSettings = FigureDetailSettings::Current();
    // Pixels covered by one metre at a depth of one metre; dividing by depth gives the size
    // farther off. With height 960 and a 60 degree field of view it is 480 / 0.577, about 831, so
    // a metre at depth 10 covers about 83 pixels.
    const float pixelsPerMetre = view.height * 0.5f / std::tan(view.fieldOfView * math::kDeg2Rad * 0.5f);
    const Matrix4 viewProj = view.ViewProjection();
    int inView = 0;
    // Two passes over the figures, because LevelFor takes the number in view and that is known
    // only after all are measured. A height of -1 marks a figure that is not to be counted.
    for (FigureDetail* f : _figures) {
        f->pixelsTall = cam && f->isActiveAndEnabled() && !figureSettings.levels.empty()
                            ? f->PixelsTall(view, viewProj, pixelsPerMetre)
                            : -1;
        // A figure counts once it drew a part (a pooled one waits with its parts inactive).
        f->counted = f->pixelsTall >= 0 && f->drewParts;
        inView += f->counted;
        // Cleared after being read, so the test above sees what the previous frame's mesh loop
        // recorded. A figure whose parts start drawing now is counted from the next frame.
        f->drewParts = false;
    }
    _figuresAtLevel.assign(figureSettings.levels.size() + 1, 0);
    for (FigureDetail* f : _figures) {
        f->level = figureSettings.LevelFor(f->pixelsTall, inView, f->hasStandIn);
        // Slot 0 counts figures without a level, drawn in full. Otherwise the pointer's offset
        // into levels gives the slot: a figure at levels[1] goes to slot 2.
        if (f->counted) ++_figuresAtLevel[f->level ? f->level - figureSettings.levels.data() + 1 : 0];
    }
    const bool anyFigure = !_figures.empty();
    for (MeshRenderer* m : _meshes) {
        if (!m->isActiveAndEnabled()) continue;
        FigureDetail* figure = anyFigure ? FigureDetail::Of(*m, _figureEpoch) : nullptr;
        if (figure) figure->drewParts = true;
        const FigureLevel* level = figure ? figure->level : nullptr;
        if (m->shadowOnly) {
            const Matrix4 model = m->transform().localToWorldMatrix();
            if (m->castShadows) r.DrawShadowCaster(m->mesh, model);
            if (level && level->standIn)
                if (const MeshRenderer* part = m->colourOf.get())
                    r.DrawMesh(m->mesh, part->effectiveMaterial(), model, false);
            continue;
        }
        PartDetail coarser = level ? PartDetail{level->detailBias, level->skipBelowPixels} : PartDetail{};
        if (level && level->standIn) {
            if (!m->inStandIn) continue;
            coarser = {};
        }
        r.DrawMesh(m->mesh, m->effectiveMaterial(), m->transform().localToWorldMatrix(), m->castShadows,
                   coarser);
    }
    for (ParticleSystem* p : _particles) {
        if (p->drawnByCanvas || !p->gameObject().activeInHierarchy()) continue;
        for (const Particle& q : p->particles())
            r.DrawParticle(p->WorldPosition(q), p->SizeAt(q), p->ColorAt(q));
    }
    for (LineRenderer* l : _lines) {
        // Two points are the least that make a strip, and the check also keeps n - 1 below from
        // being zero.
        if (!l->isActiveAndEnabled() || l->positionCount() < 2) continue;
        _scratch.clear();
        const int n = l->positionCount();
        for (int i = 0; i < n; ++i) {
            // Runs evenly by point index, not by length: five points get 0, 0.25, 0.5, 0.75 and 1
            // however far apart they are.
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            const Vector3 p = l->useWorldSpace
                                  ? l->positions[static_cast<size_t>(i)]
                                  : l->transform().TransformPoint(l->positions[static_cast<size_t>(i)]);
            const Color c(
                math::Lerp(l->startColor.r, l->endColor.r, t), math::Lerp(l->startColor.g, l->endColor.g, t),
                math::Lerp(l->startColor.b, l->endColor.b, t), math::Lerp(l->startColor.a, l->endColor.a, t));
            _scratch.push_back({p, math::Lerp(l->startWidth, l->endWidth, t), c});
        }
        r.DrawRibbon(_scratch);
    }
    const double now = Time::TimeSinceStart();
    for (TrailRenderer* tr : _trails) {
        if (!tr->isActiveAndEnabled() || tr->points().empty()) continue;
        _scratch.clear();
        // Newest first: the head of the trail is at the object.
        const Vector3 head = tr->transform().position();
        // Age runs from 0 at birth to 1 at the end of the trail's time: with a time of 2 s, a
        // point born 0.5 s ago has age 0.25. A time of zero or less counts as fully aged, which
        // also avoids the division.
        auto add = [&](const Vector3& p, double birth) {
            const float age =
                tr->time > 0 ? math::Clamp01(static_cast<float>((now - birth) / tr->time)) : 1.0f;
            const Color c(math::Lerp(tr->startColor.r, tr->endColor.r, age),
                          math::Lerp(tr->startColor.g, tr->endColor.g, age),
                          math::Lerp(tr->startColor.b, tr->endColor.b, age),
                          math::Lerp(tr->startColor.a, tr->endColor.a, age));
            _scratch.push_back({p, math::Lerp(tr->startWidth, tr->endWidth, age), c});
        };
        // Added first so that the loop below has a last point to compare with.
        add(head, now);
        const auto& pts = tr->points();
        // Points practically on top of the last one kept are dropped, as a segment without length
        // gives the ribbon no direction.
        for (auto it = pts.rbegin(); it != pts.rend(); ++it)
            if (glm::distance(it->position, _scratch.back().position) > 1e-4f) add(it->position, it->birth);
        r.DrawRibbon(_scratch);
    }

    Light* light = Light::first();
    LightSetup ls;
    if (light) {
        ls.direction = light->transform().forward();
        ls.color = light->color;
        ls.intensity = light->intensity;
        // Shadows switched off become strength 0, which makes Renderer3D::Render skip the shadow
        // pass.
        ls.shadowStrength = light->shadows ? light->shadowStrength : 0.0f;
        ls.shadowDistance = light->shadowDistance;
        ls.ambientSky = light->ambientSky;
        ls.ambientGround = light->ambientGround;
    }
    // Works on a copy so that the camera's background does not overwrite the scene's own clear
    // colour.
    EnvironmentSetup env = _env;
    if (cam && !env.sky) env.clearColor = cam->backgroundColor;
    if (!cam) {
        // Nothing to look through: clear to the background so the canvas has a defined backdrop.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::width(), Screen::height());
        glClearColor(env.clearColor.r, env.clearColor.g, env.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        _stats = {};
        return;
    }
    r.Render(view, light ? &ls : nullptr, env);
    _stats = r.stats();
}

void RenderModule::Render() {
    if (!hasGraphics()) return;
    DrawScene();
}

void RenderModule::EndGUI() {
    if (!_captureDelegated) CaptureIfDue();
}

// Reads Screen's size, so it must run after the frame was drawn at that size.
void RenderModule::CaptureIfDue() {
    if (!hasGraphics()) return;
    const int w = Screen::width(), h = Screen::height();
    const std::string& file = RenderOptions::Get().screenshot;
    if (!file.empty()) {
        const App* app = App::Current();
        const int64_t frames = app ? app->settings().frames : 0;
        // With --frames 10 this first holds when FrameCount() is 9. Without a limit it holds each
        // frame and the file is written over and over.
        if ((frames <= 0 || Time::FrameCount() + 1 >= frames) && !Screenshot::Save(file, w, h))
            App::ReportFailure(1, "the screenshot " + file + " could not be written");
    }
    // Only for a window this module did not open. The counter is raised before use, so each run
    // starts with screenshot-1.png.
    if (Window::Current() && !_ownedWindow && Input::GetKeyDown(KeyCode::F12)) {
        const std::string path =
            Paths::PersistentDataPath() + "/screenshot-" + std::to_string(++_f12Count) + ".png";
        Screenshot::Save(path, w, h);
    }
}

}  // namespace engine
