// The render module: draws the live scenes' cameras, lights, mesh renderers, particles, lines and
// trails once per frame (frame step 7), and writes screenshots.
//
// Decisions:
// - Renderers are tracked as they are added and removed (EngineModule notifications), not found
//   by walking the scene each frame.
// - GL only exists when there is a window: the windowed platform's, or an offscreen one that this
//   module opens in a headless run given --screenshot. Without GL the module does nothing, so
//   headless tests pay nothing for it.
// - Scene look: a scene file's "settings": { "render": { "sky": true, "skyTop": [..],
//   "skyHorizon": [..], "skyGround": [..], "fog": true, "fogColor": [..], "fogStart": 35,
//   "fogEnd": 140 } } (all optional; defaults in EnvironmentSetup).
// - Screenshots: --screenshot FILE captures the final frame of a --frames N run (or every frame
//   when the run has no frame limit, so the file holds the last one); F12 in a window writes
//   screenshot-<n>.png into the persistent data directory. The capture happens after the canvas
//   and the immediate-mode GUI are drawn: the UI module calls CaptureIfDue() at the end of its GUI
//   pass, or this module does in its own EndGUI when no UI module is registered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer3D.h"
#include "engine/scene/EngineModule.h"

namespace engine {

class Camera;
class FigureDetail;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
class Window;

class RenderModule final : public EngineModule {
public:
    RenderModule();
    ~RenderModule() override;
    std::string_view Name() const override { return "render"; }

    void Startup() override;
    void Render() override;
    bool BeginGUI() override { return false; }
    void EndGUI() override;
    void Shutdown() override;
    void OnSceneLoaded(Scene& scene) override;
    void OnComponentAdded(Component& c) override;
    void OnComponentRemoved(Component& c) override;

    // True once GL is up (a window exists and the programs compiled).
    bool hasGraphics() const { return _renderer && _renderer->ready(); }
    const RenderStats& stats() const { return _stats; }
    // Figures in view at the last frame: [0] in full, [1 + i] at FigureDetailSettings level i.
    const std::vector<int>& figuresAtLevel() const { return _figuresAtLevel; }
    Renderer3D* renderer() { return _renderer.get(); }
    EnvironmentSetup& environment() { return _env; }

    // Writes the pending screenshot (end of the frame's drawing). Safe to call when none is due.
    void CaptureIfDue();
    // The UI module takes over the capture point (it draws after this module).
    void DelegateCapture() { _captureDelegated = true; }
    // Opens an offscreen window and GL for tools and tests that render without the app's platform.
    bool EnsureGraphics(std::string* error);

    // Collects and draws the 3D scene now (what Render does); public for tools.
    void DrawScene();

private:
    std::unique_ptr<Renderer3D> _renderer;
    std::unique_ptr<Window> _ownedWindow;
    EnvironmentSetup _env;
    RenderStats _stats;
    bool _captureDelegated = false;
    int _f12Count = 0;
    std::vector<MeshRenderer*> _meshes;
    std::vector<FigureDetail*> _figures;
    std::vector<int> _figuresAtLevel;
    uint64_t _figureEpoch = 0;  // changes when a figure comes or goes (FigureDetail::Of)
    std::vector<ParticleSystem*> _particles;
    std::vector<LineRenderer*> _lines;
    std::vector<TrailRenderer*> _trails;
    std::vector<RibbonPoint> _scratch;
};

}  // namespace engine
