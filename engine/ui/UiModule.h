// The UI module: lays out every canvas, routes the pointer to its widgets and draws the canvases
// and the immediate-mode GUI.
//
// Frame step 1 (BeginFrame): layout, then the pointer is hit-tested against the raycast targets
// of all canvases (higher sortOrder first; within a canvas the last drawn target under the
// pointer wins; inactive objects, disabled graphics, non-raycast targets and subtrees of a
// CanvasGroup that does not block raycasts never; alpha does not matter). Then:
//   press    -> pointer-down event for the widget under the pointer
//   release  -> pointer-up for the pressed widget; a click when released over the same widget:
//               the click event, Behaviour::OnPointerClick on the widget's behaviours (a Button
//               calls its listeners)
//   moving   -> enter / exit as the widget under the pointer changes; drag events while pressed
// "The widget" of a hit is its nearest object (itself or an ancestor) with a Button, a WidgetName
// or a behaviour of its own. ECS events need a UiEventEmitter on the canvas and a WidgetName.
// While the immediate-mode GUI wants the pointer, the canvas gets nothing, and a press that begins
// on the GUI captures Input's pointer until released (the game's reads see no press).
//
// Frame step 7 (Render): world-space canvases draw into the scene (Canvas.h), then screen-space
// canvases over it in sortOrder. A canvas rebuilds its mesh only when something visible changed
// (the draw list is hashed every frame; Canvas::rebuildCount).
//
// GUI pass: OnGUI runs every frame, with a window or headless (null renderer, see ImGuiLayer).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/EngineModule.h"
#include "engine/scene/Ref.h"
#include "engine/ui/ImGuiLayer.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Canvas;
class FontAtlas;
class GameObject;
class UiRenderer;

class UiModule final : public EngineModule {
public:
    UiModule();
    ~UiModule() override;
    std::string_view Name() const override { return "ui"; }

    void Startup() override;
    void BeginFrame() override;
    void Render() override;
    bool BeginGUI() override;
    void EndGUI() override;
    void Shutdown() override;
    void OnComponentAdded(Component& c) override;
    void OnComponentRemoved(Component& c) override;

    // The object whose raycast target is topmost under `screen` (pixels, origin bottom-left), or
    // null. Uses the current layout.
    GameObject* HitTest(Vector2 screen);
    // Lays out every canvas now (BeginFrame and Render do it; tools and tests may too).
    void Layout();
    int lastDrawCalls() const { return _drawCalls; }
    // A font by path ("" for the default); null (with one error per path) when it cannot load.
    FontAtlas* Font(const std::string& path);
    // GPU textures the canvas renderer holds for sprites and fonts (0 without graphics).
    int textureCount() const;

private:
    struct Target {
        UiRect rect;
        GameObject* object;
    };
    struct CanvasState {
        Canvas* canvas;
        std::vector<Target> targets;
        UiMesh mesh;
        bool meshChanged = false;
    };
    void LayoutCanvas(CanvasState& state, bool collectDraws);
    void HandlePointer();
    // The enabled canvases by sortOrder (stable), rebuilt in place on each call.
    const std::vector<Canvas*>& SortedCanvases();
    // A canvas's state: through the pointer the canvas keeps, else (first time) from _states.
    CanvasState& StateOf(Canvas* c);
    static uint64_t NextStateSerial();

    std::vector<Canvas*> _canvases;
    std::vector<Canvas*> _sorted;                        // SortedCanvases' result, reused
    std::vector<std::pair<float, Canvas*>> _worldOrder;  // world-space canvases by camera distance
    std::unordered_map<Canvas*, std::unique_ptr<CanvasState>> _states;
    uint64_t _stateSerial = NextStateSerial();  // unique per module and per set of _states
    // Keyed by path; looked up by the caller's string without a copy.
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<FontAtlas>, StringHash, std::equal_to<>> _fonts;
    std::unordered_map<std::string, bool, StringHash, std::equal_to<>> _fontFailed;
    std::unordered_map<const void*, FontAtlas*> _fontKeys;
    std::unique_ptr<UiRenderer> _renderer;
    ImGuiLayer _imgui;
    bool _graphics = false;
    bool _started = false;  // Startup ran (it also runs lazily for modules added after the app started)
    int _drawCalls = 0;

    // Pointer state across frames.
    Ref<GameObject> _pressed;  // widget pressed, until release
    Ref<GameObject> _hovered;
    Vector2 _pressPosition{0, 0};
    Vector2 _lastPointer{0, 0};
    bool _pressActive = false;  // the press began on the canvas (not on the GUI)
    bool _guiPress = false;     // the press began on the GUI: Input is captured until it ends
    bool _dragging = false;
};

// Registers the render and UI modules (in that order) and the windowed platform: what a game's
// main calls before App::Run.
void RegisterRenderAndUi();

}  // namespace engine
