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
// Fresh widgets: taps aimed at one screen never land on the screen that replaces it.
// - A widget that has just appeared takes no press for its first freshWidgetSeconds() (0.3 s,
//   "ui.freshWidgetSeconds" in assets/settings.json). It appears when it becomes a raycast target
//   of an enabled screen-space canvas (a new scene's canvas, a panel or the widget switched on, a
//   canvas enabled again, a group that blocks raycasts again) and again when a Button on it
//   becomes interactable. Nobody reacts to a new screen faster than that.
// - Quick taps at one spot are one burst: a press within freshWidgetSeconds() of the last release
//   and within burstRadius() pixels of the last press carries on the burst of that press. A press
//   counts for a widget only when its burst began after the widget appeared, so a burst of twelve
//   taps on "restart" stays on the fail screen however long it lasts, while a player's own burst on
//   a settled widget (buying three upgrades) counts tap by tap.
// - A press that does not count belongs to no widget: no pointer-down, no drag, no pointer-up and
//   no click. A click also needs the widget to have stayed shown since its press, so a widget
//   switched off and on under a held pointer takes no click.
// The clock is the unscaled frame time, so a paused game (time scale 0) still lets widgets settle.
//
// Frame step 7 (Render): world-space canvases draw into the scene (Canvas.h), then screen-space
// canvases over it in sortOrder. A canvas rebuilds its mesh only when something visible changed:
// the draw list collected each frame is compared with the one the mesh was built from
// (CanvasDraw.h; Canvas::rebuildCount).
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
#include "engine/ui/CanvasDraw.h"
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

    // ---- fresh widgets (see the top of this file) ------------------------------------------------
    // The widget a press at `screen` would go to (what events name), or null.
    GameObject* WidgetAt(Vector2 screen);
    // Seconds `widget` has been shown without a break as of this frame, or a negative value when
    // it is not shown (as of the last BeginFrame).
    double ShownSeconds(const GameObject* widget) const;
    // Whether `widget` has been shown for freshWidgetSeconds() as of this frame.
    bool TakesPress(const GameObject* widget) const;
    // Whether a press at `screen` in this frame would count: its widget takes presses and the
    // press would not carry on a burst that began before the widget appeared.
    bool TakesPressAt(Vector2 screen);
    // Pixels within which a quick tap carries on the last one's burst (5 % of the shorter side of
    // the screen, at least twice the drag threshold).
    static float burstRadius();
    // The setting read from assets/settings.json when the module starts (the default without one).
    static float freshWidgetSeconds();
    static constexpr float kDefaultFreshWidgetSeconds = 0.3f;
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
        BuiltDraws built;          // the draws `mesh` was built from
        bool meshChanged = false;  // rebuilt by the last layout that collected draws
    };
    // Lays out a canvas's tree and records its raycast targets; with `collectDraws` also collects
    // what it draws and rebuilds its mesh when that changed.
    void LayoutCanvas(CanvasState& state, bool collectDraws);
    struct LayoutPass {
        CanvasState& state;
        bool collect;
        float pixelsPerUnit;  // the canvas's scale, at which its text is rasterised
        GameObject* pressed;  // the widget held down, drawn darker
    };
    // Places `o` in its parent's rect and visits its subtree: raycast targets into the state, draws
    // into _draws (alpha: the product of the CanvasGroups above; blocks: whether they let raycasts
    // through).
    void VisitNode(const LayoutPass& pass, GameObject& o, const UiRect& parentRect, float alpha, bool blocks,
                   bool isRoot);
    // Rebuilds the state's mesh from _draws unless they equal what it was built from.
    void UpdateMesh(CanvasState& state);
    void HandlePointer();
    // Records which widgets the pointer can reach this frame and since when (BeginFrame).
    void TrackShownWidgets();
    // The enabled canvases by sortOrder (stable), rebuilt in place on each call.
    const std::vector<Canvas*>& SortedCanvases();
    // A canvas's state: through the pointer the canvas keeps, else (first time) from _states.
    CanvasState& StateOf(Canvas* c);
    static uint64_t NextStateSerial();

    std::vector<Canvas*> _canvases;
    std::vector<Canvas*> _sorted;                        // SortedCanvases' result, reused
    std::vector<CanvasDraw> _draws;                      // the draws of the canvas being laid out, reused
    std::vector<std::pair<float, Canvas*>> _worldOrder;  // world-space canvases by camera distance
    std::vector<UiWorldCanvas> _worldDraws;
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

    // Widgets reachable by the pointer, keyed by object; an entry lives while its widget stays
    // shown. The Ref tells a widget from a later object at the same address (a new scene's).
    struct Shown {
        Ref<GameObject> widget;
        double since = 0;       // unscaled time of the frame it appeared
        uint64_t seenPass = 0;  // the last TrackShownWidgets pass that saw it
        bool interactable = true;
    };
    const Shown* ShownEntry(const GameObject* widget) const;
    std::unordered_map<const GameObject*, Shown> _shown;
    uint64_t _shownPass = 0;
    double _pressTime = 0;  // unscaled time of the current press
    // The burst of quick taps the current or last press belongs to.
    double BurstStartFor(Vector2 pos, double now) const;
    // Whether a press begun in a burst that started at `burstStart` reaches `widget`: it has been
    // shown long enough and was already there when the burst began.
    bool AcceptsPress(const GameObject* widget, double burstStart) const;
    double _burstStart = -1;     // unscaled time of the burst's first press
    double _lastRelease = -1e9;  // unscaled time of the last release
    Vector2 _lastPressPosition{0, 0};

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
