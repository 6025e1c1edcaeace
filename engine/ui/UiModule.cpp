#include "engine/ui/UiModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/SdlPlatform.h"
#include "engine/render/Window.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDraw.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventEmitter.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/WidgetName.h"

namespace engine {

namespace {

float g_freshWidgetSeconds = UiModule::kDefaultFreshWidgetSeconds;

// "ui": {"freshWidgetSeconds": S} of assets/settings.json; the default when the file or the entry
// is missing, an error naming the entry when it is not a number of seconds from 0 to 5.
float ReadFreshWidgetSeconds() {
    float seconds = UiModule::kDefaultFreshWidgetSeconds;
    std::error_code ec;
    if (!std::filesystem::exists(Paths::AssetsRoot() / "settings.json", ec)) return seconds;
    try {
        const nlohmann::json j = Assets::ReadJson("settings.json");
        LoadContext ctx("settings.json");
        const auto ui = j.is_object() ? j.find("ui") : j.end();
        if (!j.is_object() || ui == j.end()) return seconds;
        LoadContext::Scope uiScope(ctx, "ui");
        if (!ui->is_object()) ctx.Fail("an object of UI settings (freshWidgetSeconds)");
        for (auto it = ui->begin(); it != ui->end(); ++it) {
            LoadContext::Scope scope(ctx, it.key());
            if (it.key() != "freshWidgetSeconds") ctx.Fail("no UI setting of this name (freshWidgetSeconds)");
            if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 5)
                ctx.Fail("seconds from 0 to 5 that a widget shown anew ignores presses");
            seconds = it->get<float>();
        }
    } catch (const AssetError& e) {
        Log::Error(std::string("UiModule: ") + e.what());
    }
    return seconds;
}

// A soft round sprite for particles drawn on a canvas.
const Sprite* SoftDisc() {
    static const std::shared_ptr<Sprite> disc = [] {
        auto s = std::make_shared<Sprite>();
        Bitmap pixels(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float d = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f) / 32.0f;
                const float a = math::Clamp01(1.0f - d);
                pixels.Set(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * a * 255))});
            }
        s->SetBitmap(std::move(pixels));
        s->name = "<soft disc>";
        return s;
    }();
    return disc.get();
}

// Behaviours that do not by themselves make an object a widget. WidgetOf takes any behaviour
// outside this list as a sign that the object handles its own input.
bool IsUiPart(const Behaviour* b) {
    return dynamic_cast<const Graphic*>(b) || dynamic_cast<const Canvas*>(b) ||
           dynamic_cast<const UiEventEmitter*>(b) || dynamic_cast<const ParticleSystem*>(b);
}

// The object that stands for the widget a raycast target belongs to: itself or the nearest ancestor
// with a Button, a WidgetName or a behaviour of its own (stopping at the canvas).
GameObject* WidgetOf(GameObject* hit) {
    // A label inside a button resolves to the button's object this way. The canvas is examined
    // before the walk stops there, so it can be the widget itself; if nothing qualifies, the hit
    // object stands for itself.
    for (GameObject* o = hit; o != nullptr;) {
        if (o->GetComponent<Button>() || o->GetComponent<WidgetName>()) return o;
        bool own = false;
        o->ForEachComponent<Behaviour>([&](Behaviour& b) { own = own || !IsUiPart(&b); });
        if (own) return o;
        if (o->GetComponent<Canvas>()) break;
        Transform* p = o->transform().parent();
        o = p ? &p->gameObject() : nullptr;
    }
    return hit;
}

// Climbs from the widget up to and including its canvas, so an unnamed widget reports under the
// nearest named ancestor. Null means Post and PostDrag send nothing.
const WidgetName* NameOf(GameObject* widget) {
    for (GameObject* o = widget; o != nullptr;) {
        if (auto* n = o->GetComponent<WidgetName>()) return n;
        if (o->GetComponent<Canvas>()) break;
        Transform* p = o->transform().parent();
        o = p ? &p->gameObject() : nullptr;
    }
    return nullptr;
}

// Looks only on the nearest canvas: an emitter on an outer canvas does not serve a nested one.
UiEventEmitter* EmitterOf(GameObject* widget) {
    Canvas* c = widget ? widget->GetComponentInParent<Canvas>() : nullptr;
    return c ? c->GetComponent<UiEventEmitter>() : nullptr;
}

// Sends nothing when the widget has no name in reach or its canvas has no active emitter. The
// position is in canvas units.
template <class E>
void Post(GameObject* widget, Vector2 canvasPos) {
    if (!widget) return;
    const WidgetName* name = NameOf(widget);
    UiEventEmitter* emitter = EmitterOf(widget);
    if (!name || !emitter || !emitter->isActiveAndEnabled()) return;
    E e;
    e.widgetName = name->widgetName;
    e.position = {canvasPos.x, canvasPos.y};
    emitter->Post(std::move(e));
}

// As Post, with a movement added. The callers pass delta in screen pixels while the position is in
// canvas units, and the braces need E to declare name, position and delta in that order.
template <class E>
void PostDrag(GameObject* widget, Vector2 canvasPos, Vector2 delta) {
    if (!widget) return;
    const WidgetName* name = NameOf(widget);
    UiEventEmitter* emitter = EmitterOf(widget);
    if (!name || !emitter || !emitter->isActiveAndEnabled()) return;
    emitter->Post(E{name->widgetName, {canvasPos.x, canvasPos.y}, {delta.x, delta.y}});
}

}  // namespace

// ---- Canvas, Button, Graphic (small bodies kept with the module that drives them) -------------
GS_REGISTER_ENUM(ImageType, {{"simple", ImageType::Simple},
                             {"sliced", ImageType::Sliced},
                             {"filled", ImageType::Filled}});
GS_REGISTER_ENUM(FillMethod, {{"horizontal", FillMethod::Horizontal},
                              {"vertical", FillMethod::Vertical},
                              {"radial360", FillMethod::Radial360}});
GS_REGISTER_ENUM(CanvasRenderMode, {{"screenSpace", CanvasRenderMode::ScreenSpace},
                                    {"worldSpace", CanvasRenderMode::WorldSpace}});
GS_REGISTER_ENUM(CanvasScaleMode, {{"matchWidthOrHeight", CanvasScaleMode::MatchWidthOrHeight},
                                   {"expand", CanvasScaleMode::Expand},
                                   {"shrink", CanvasScaleMode::Shrink}});
GS_REGISTER_ENUM(TextAlignment, {{"upperLeft", TextAlignment::UpperLeft},
                                 {"upperCenter", TextAlignment::UpperCenter},
                                 {"upperRight", TextAlignment::UpperRight},
                                 {"middleLeft", TextAlignment::MiddleLeft},
                                 {"middleCenter", TextAlignment::MiddleCenter},
                                 {"middleRight", TextAlignment::MiddleRight},
                                 {"lowerLeft", TextAlignment::LowerLeft},
                                 {"lowerCenter", TextAlignment::LowerCenter},
                                 {"lowerRight", TextAlignment::LowerRight}});
GS_REGISTER_COMPONENT(Canvas);
GS_REGISTER_COMPONENT(RectTransform);
GS_REGISTER_COMPONENT(Image);
GS_REGISTER_COMPONENT(Text);
GS_REGISTER_COMPONENT(Button);
GS_REGISTER_COMPONENT(CanvasGroup);
GS_REGISTER_COMPONENT(WidgetName);
GS_REGISTER_COMPONENT(UiEventEmitter);

float Canvas::scaleFactor() const {
    if (worldSpace()) return 1.0f;
    return CanvasScale({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                       referenceResolution, screenMatchMode, matchWidthOrHeight);
}

// A world-space rect lies around the origin by its pivot: the default 100 by 100 with a centred
// pivot starts at (-50, -50). A screen-space rect starts at (0, 0) and spans the screen in canvas
// units, so 1920 pixels at a scale of 1.5 are 1280 units.
UiRect Canvas::rootRect() const {
    if (worldSpace()) {
        const auto* rt = GetComponent<RectTransform>();
        const Vector2 size = rt ? rt->sizeDelta : Vector2(100, 100);
        const Vector2 pivot = rt ? rt->pivot : Vector2(0.5f, 0.5f);
        return {-size * pivot, size};
    }
    const float s = scaleFactor();
    return {{0, 0}, {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s}};
}

UiRect Canvas::safeRect() const {
    const UiRect root = rootRect();
    if (worldSpace()) return root;
    const ScreenInsets in = Screen::safeAreaInsets();
    const float s = scaleFactor();
    return InsetRect(root, static_cast<float>(in.left) / s, static_cast<float>(in.top) / s,
                     static_cast<float>(in.right) / s, static_cast<float>(in.bottom) / s);
}

Matrix4 Canvas::canvasToWorld() const {
    return worldSpace() ? transform().localToWorldMatrix() : Matrix4(1.0f);
}

// One non-interactable CanvasGroup on the button or on any ancestor is enough to disable it; an
// inner group cannot switch it back on.
bool Button::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Transform* t = &transform(); t != nullptr; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

// The button's own listeners run before the shared ones. The shared list is no member of the
// button, so it can still be invoked if a listener destroyed the button.
void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
    AnyClick().Invoke();
}

// One list shared by all buttons, created on first use.
UiAction& Button::AnyClick() {
    static UiAction action;
    return action;
}

AssetRef<Material> Graphic::GreyscaleMaterial() {
    return AssetRef<Material>("<greyscale>", Material::Greyscale());
}

// ---- module ----------------------------------------------------------------------------------
UiModule::UiModule() = default;
UiModule::~UiModule() = default;

void UiModule::Startup() {
    if (_started) return;
    _started = true;
    g_freshWidgetSeconds = ReadFreshWidgetSeconds();
    Sprite::RegisterAssetKind();
    Material::RegisterAssetKind();
    auto* render = EngineModules::Get<RenderModule>();
    if (render) render->DelegateCapture();
    _graphics = render && render->hasGraphics();
    if (_graphics) {
        _renderer = std::make_unique<UiRenderer>();
        std::string error;
        if (!_renderer->Init(&error)) {
            Log::Error("UiModule: canvas renderer: " + error);
            _renderer.reset();
        }
    }
    Window* w = Window::Current();
    // An offscreen window owned by the render module (headless screenshots) has no SDL events, so
    // ImGui's SDL backend is of no use there; the null-renderer path still builds its frames.
    const bool platformWindow = w && App::Current() && !App::Current()->settings().headless;
    // With an offscreen window and GL the GUI is still drawn, so screenshots show debug windows.
    void* gl = w && _graphics ? w->glContext() : nullptr;
    if (!_imgui.Init(platformWindow ? w->sdl() : nullptr, gl, Screen::width(), Screen::height()))
        Log::Error("UiModule: the immediate-mode GUI could not start");
}

void UiModule::Shutdown() {
    _started = false;
    _imgui.Shutdown();
    _guiPress = false;
    Input::SetPointerCaptured(false);
    _renderer.reset();
    _states.clear();
    _stateSerial = NextStateSerial();
    _canvases.clear();
    _fonts.clear();
    _fontKeys.clear();
    _shown.clear();
    _burstStart = -1;
    _lastRelease = -1e9;
    _pressed.reset();
    _hovered.reset();
    _pressActive = _dragging = false;
}

// Whether a canvas draws a particle system is settled here, from its parents at the moment it is
// added.
void UiModule::OnComponentAdded(Component& c) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c)) _canvases.push_back(canvas);
    if (auto* ps = dynamic_cast<ParticleSystem*>(&c))
        ps->drawnByCanvas = ps->GetComponentInParent<Canvas>() != nullptr;
}

// Clears the places that hold the canvas by pointer: the list, its state, its cached state pointer
// and the renderer's entry. A later canvas at the same address would otherwise inherit them.
void UiModule::OnComponentRemoved(Component& c) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c)) {
        std::erase(_canvases, canvas);
        _states.erase(canvas);
        canvas->_moduleState = nullptr;  // the canvas is alive here, on its way out
        if (_renderer) _renderer->Forget(canvas);
    }
}

int UiModule::textureCount() const {
    return _renderer ? _renderer->textureCount() : 0;
}

// Loads a font on first request and caches it under the path as written, with an empty path
// meaning the default font. Null means it could not be loaded, which AddText shows as boxes.
FontAtlas* UiModule::Font(const std::string& path) {
    const std::string_view key = path.empty() ? std::string_view(Text::kDefaultFont) : std::string_view(path);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second.get();
    // Remembering failures keeps a missing font from being opened and logged again on every
    // layout.
    if (_fontFailed.find(key) != _fontFailed.end()) return nullptr;
    std::string full(key);
    // Paths that do not start with a slash are taken below the assets folder.
    if (!key.empty() && key[0] != '/') full = (Paths::AssetsRoot() / key).string();
    std::string error;
    auto atlas = FontAtlas::Load(full, &error);
    if (!atlas) {
        Log::Error("Text: cannot load font '" + std::string(key) + "': " + error);
        _fontFailed.emplace(std::string(key), true);
        return nullptr;
    }
    FontAtlas* raw = atlas.get();
    // Render passes this map to the renderer. A batch knows its texture only as an untyped
    // pointer, and one found here is a font atlas, not a sprite.
    _fontKeys[raw] = raw;
    _fonts.emplace(std::string(key), std::move(atlas));
    return raw;
}

// The counter is shared by the whole process, so a serial is not handed out twice and a state
// cached under an old one cannot be mistaken for a current one.
uint64_t UiModule::NextStateSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

// The state pointer cached on the canvas saves a map lookup on each call. It counts only while its
// serial matches this module's; otherwise the state is found or created and cached again.
UiModule::CanvasState& UiModule::StateOf(Canvas* c) {
    if (c->_stateSerial == _stateSerial && c->_moduleState)
        return *static_cast<CanvasState*>(c->_moduleState);
    // The map owns states through pointers, so the cached address stays valid when the map grows.
    auto& s = _states[c];
    if (!s) {
        s = std::make_unique<CanvasState>();
        s->canvas = c;
    }
    c->_moduleState = s.get();
    c->_stateSerial = _stateSerial;
    return *s;
}

// Active canvases in ascending sortOrder, the last one on top. The result is a shared buffer that
// the next call overwrites, so a loop over it must not call this again.
const std::vector<Canvas*>& UiModule::SortedCanvases() {
    _sorted.clear();
    for (Canvas* c : _canvases)
        if (c->isActiveAndEnabled()) _sorted.push_back(c);
    // Insertion sort: stable like std::stable_sort but without its scratch buffer, and linear on
    // the usual input (registration order, mostly one sort order).
    for (size_t i = 1; i < _sorted.size(); ++i) {
        Canvas* c = _sorted[i];
        size_t j = i;
        // The strict comparison leaves equal orders in registration order: 0, 5, 0 becomes 0, 0, 5
        // with the first 0 still first.
        for (; j > 0 && c->sortOrder < _sorted[j - 1]->sortOrder; --j) _sorted[j] = _sorted[j - 1];
        _sorted[j] = c;
    }
    return _sorted;
}

// ---- layout: visit the tree, collect its draws, rebuild the mesh when they changed ------------
namespace {

// The draw of an image in `rect` (its sprite's aspect kept when it asks for that).
CanvasDraw ImageDrawOf(const Image& im, const UiRect& rect, const Color& color) {
    CanvasDraw draw;
    ImageDraw& d = draw.image;
    d.rect = rect;
    d.color = color;
    d.greyscale = im.isGreyscale();
    d.type = im.type;
    d.fillMethod = im.fillMethod;
    d.fillOrigin = im.fillOrigin;
    d.fillAmount = im.fillAmount;
    d.fillClockwise = im.fillClockwise;
    if (const Sprite* sp = im.sprite.get()) {
        draw.texture = sp;
        d.spriteSize = {static_cast<float>(sp->width()), static_cast<float>(sp->height())};
        d.border = sp->border;
        if (im.preserveAspect && sp->width() > 0 && sp->height() > 0) {
            const float aspect = d.spriteSize.x / d.spriteSize.y;
            Vector2 size = rect.size;
            if (size.x / std::max(size.y, 1e-3f) > aspect)
                size.x = size.y * aspect;
            else
                size.y = size.x / aspect;
            d.rect = {rect.center() - size * 0.5f, size};
        }
    }
    return draw;
}

// The draw of a label in `rect`; its text is a view of the Text's string.
CanvasDraw TextDrawOf(const Text& tx, const UiRect& rect, const Color& color, float pixelsPerUnit,
                      FontAtlas* font) {
    CanvasDraw draw;
    draw.text = true;
    draw.font = font;
    draw.fontGeneration = font ? font->generation() : 0;
    TextDraw& d = draw.label;
    d.rect = rect;
    d.text = tx.text;
    d.fontSize = tx.fontSize;
    d.pixelsPerUnit = pixelsPerUnit;
    d.lineSpacing = tx.lineSpacing;
    d.alignment = tx.alignment;
    d.wrap = tx.wrap;
    d.color = color;
    return draw;
}

// A soft disc per particle of a system drawn on a canvas, around the centre of its object's rect.
void CollectParticles(const ParticleSystem& ps, const UiRect& rect, float alpha,
                      std::vector<CanvasDraw>& out) {
    const Vector2 centre = rect.center();
    for (const Particle& p : ps.particles()) {
        const Vector3 local = ps.worldSpace ? ps.transform().InverseTransformPoint(p.position) : p.position;
        const float size = ps.SizeAt(p);
        Color color = ps.ColorAt(p);
        color.a *= alpha;
        CanvasDraw draw;
        draw.texture = SoftDisc();
        draw.image.rect = {centre + Vector2(local.x, local.y) - Vector2(size * 0.5f), Vector2(size)};
        draw.image.color = color;
        draw.image.spriteSize = {64, 64};
        out.push_back(draw);
    }
}

}  // namespace

void UiModule::LayoutCanvas(CanvasState& state, bool collectDraws) {
    Canvas& canvas = *state.canvas;
    state.targets.clear();
    _draws.clear();
    const LayoutPass pass{state, collectDraws, canvas.scaleFactor(), _pressActive ? _pressed.get() : nullptr};
    VisitNode(pass, canvas.gameObject(), canvas.rootRect(), 1.0f, true, true);
    if (collectDraws) UpdateMesh(state);
}

void UiModule::VisitNode(const LayoutPass& pass, GameObject& o, const UiRect& parentRect, float alpha,
                         bool blocks, bool isRoot) {
    if (!o.activeSelf()) return;
    // The first RectTransform, CanvasGroup and Button and the graphics (in component order), found
    // in one pass over the components; an object with more graphics than the inline list holds
    // visits its components again for them.
    RectTransform* rt = nullptr;
    CanvasGroup* group = nullptr;
    Button* button = nullptr;
    constexpr int kInlineGraphics = 4;
    Graphic* graphics[kInlineGraphics];
    int graphicCount = 0;
    o.ForEachComponent<Component>([&](Component& c) {
        if (!rt) rt = ComponentCast<RectTransform>(&c);
        if (!group) group = ComponentCast<CanvasGroup>(&c);
        if (!button) button = ComponentCast<Button>(&c);
        if (Graphic* g = ComponentCast<Graphic>(&c)) {
            if (graphicCount < kInlineGraphics) graphics[graphicCount] = g;
            ++graphicCount;
        }
    });
    const UiRect rect = isRoot ? parentRect : ChildRect(parentRect, o, rt);
    if (rt) rt->_rect = rect;
    if (group) {
        alpha *= math::Clamp01(group->alpha);
        blocks = blocks && group->blocksRaycasts;
    }
    float tint = 1.0f;
    if (button) {
        if (!button->IsInteractable())
            tint = 0.6f;
        else if (&o == pass.pressed)
            tint = 0.82f;
    }
    auto visit = [&](Graphic& g) {
        if (!g.enabled()) return;
        if (g.raycastTarget && blocks) pass.state.targets.push_back({rect, &o});
        if (!pass.collect) return;
        const Color c(g.color.r * tint, g.color.g * tint, g.color.b * tint, g.color.a * alpha);
        if (const Image* im = ComponentCast<Image>(&g))
            _draws.push_back(ImageDrawOf(*im, rect, c));
        else if (const Text* tx = ComponentCast<Text>(&g))
            _draws.push_back(TextDrawOf(*tx, rect, c, pass.pixelsPerUnit, Font(tx->font)));
    };
    if (graphicCount <= kInlineGraphics)
        for (int i = 0; i < graphicCount; ++i) visit(*graphics[i]);
    else
        o.ForEachComponent<Graphic>(visit);
    if (pass.collect)
        o.ForEachComponent<ParticleSystem>(
            [&](const ParticleSystem& ps) { CollectParticles(ps, rect, alpha, _draws); });
    for (Transform* child : o.transform().children())
        VisitNode(pass, child->gameObject(), rect, alpha, blocks, false);
}

void UiModule::UpdateMesh(CanvasState& state) {
    state.meshChanged = !state.built.Matches(_draws);
    if (!state.meshChanged) return;
    state.mesh.Clear();
    AddDraws(_draws, state.mesh);
    // A frame whose text filled an atlas (which clears it) placed stale glyphs: it does not count
    // as up to date, so the next one builds again.
    state.built.Keep(_draws, FontsUnchanged(_draws));
    ++state.canvas->_rebuilds;
}

// Refreshes rects and targets of all active canvases, world-space ones included, without touching
// any mesh.
void UiModule::Layout() {
    for (Canvas* c : SortedCanvases()) LayoutCanvas(StateOf(c), false);
}

// Searches in reverse draw order, topmost canvas first and last-drawn target first, so the first
// rect containing the point is the one seen on top. It uses the targets of the latest layout and
// returns null when nothing is hit.
GameObject* UiModule::HitTest(Vector2 screen) {
    const std::vector<Canvas*>& canvases = SortedCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if ((*it)->worldSpace()) continue;  // panels in the scene take no pointer
        CanvasState& s = StateOf(*it);
        const Vector2 p = (*it)->ScreenToCanvas(screen);
        for (auto t = s.targets.rbegin(); t != s.targets.rend(); ++t)
            if (t->rect.Contains(p)) return t->object;
    }
    return nullptr;
}

void UiModule::BeginFrame() {
    Startup();
    // The pointer's layout. World-space canvases take no pointer, and Render lays them out before
    // drawing them, so they are skipped here (hundreds of health bars made this a tenth of a
    // battle frame).
    for (Canvas* c : SortedCanvases())
        if (!c->worldSpace()) LayoutCanvas(StateOf(c), false);
    TrackShownWidgets();
    HandlePointer();
}

GameObject* UiModule::WidgetAt(Vector2 screen) {
    GameObject* hit = HitTest(screen);
    return hit ? WidgetOf(hit) : nullptr;
}

float UiModule::freshWidgetSeconds() {
    return g_freshWidgetSeconds;
}

void UiModule::TrackShownWidgets() {
    const uint64_t pass = ++_shownPass;
    const double now = Time::UnscaledTimeSinceStart();
    for (Canvas* c : SortedCanvases()) {
        if (c->worldSpace()) continue;
        for (const Target& t : StateOf(c).targets) {
            GameObject* widget = WidgetOf(t.object);
            Shown& entry = _shown[widget];
            if (entry.seenPass == pass) continue;  // another target of the same widget
            const Button* button = widget->GetComponent<Button>();
            const bool interactable = button == nullptr || button->IsInteractable();
            // New, gone for a frame or more, another object at this address, or enabled again.
            if (entry.seenPass + 1 != pass || entry.widget.get() != widget ||
                (interactable && !entry.interactable)) {
                entry.widget = widget;
                entry.since = now;
            }
            entry.interactable = interactable;
            entry.seenPass = pass;
        }
    }
    std::erase_if(_shown, [pass](const auto& kv) { return kv.second.seenPass != pass; });
}

const UiModule::Shown* UiModule::ShownEntry(const GameObject* widget) const {
    const auto it = widget ? _shown.find(widget) : _shown.end();
    return it == _shown.end() || it->second.widget.get() != widget ? nullptr : &it->second;
}

double UiModule::ShownSeconds(const GameObject* widget) const {
    const Shown* entry = ShownEntry(widget);
    return entry ? Time::UnscaledTimeSinceStart() - entry->since : -1.0;
}

bool UiModule::TakesPress(const GameObject* widget) const {
    const double shown = ShownSeconds(widget);
    // A hair of tolerance: the frame times of a fixed clock add up to a rounding error short.
    return shown >= 0 && shown + 1e-6 >= g_freshWidgetSeconds;
}

float UiModule::burstRadius() {
    const float shorter = static_cast<float>(std::min(Screen::width(), Screen::height()));
    return std::max(2 * UiEventEmitter::kDragThreshold, 0.05f * shorter);
}

double UiModule::BurstStartFor(Vector2 pos, double now) const {
    const bool carriesOn = _burstStart >= 0 && now - _lastRelease <= g_freshWidgetSeconds + 1e-6 &&
                           glm::distance(pos, _lastPressPosition) <= burstRadius();
    return carriesOn ? _burstStart : now;
}

bool UiModule::AcceptsPress(const GameObject* widget, double burstStart) const {
    const Shown* shown = ShownEntry(widget);
    return shown != nullptr && TakesPress(widget) && shown->since <= burstStart;
}

bool UiModule::TakesPressAt(Vector2 screen) {
    return AcceptsPress(WidgetAt(screen), BurstStartFor(screen, Time::UnscaledTimeSinceStart()));
}

void UiModule::HandlePointer() {
    const Vector2 pos = Input::MousePosition();
    const bool guiWants = _imgui.WantsPointer(pos.x, pos.y, Screen::height());
    // A press that begins on the GUI belongs to it until released: the game does not see it.
    if (_guiPress && !Input::RawMouseButton(0) && !Input::RawMouseButtonDown(0) &&
        !Input::RawMouseButtonUp(0))
        _guiPress = false;  // the release frame itself stays captured
    if (Input::RawMouseButtonDown(0)) _guiPress = guiWants;
    Input::SetPointerCaptured(_guiPress);
    GameObject* hit = guiWants ? nullptr : HitTest(pos);
    GameObject* widget = hit ? WidgetOf(hit) : nullptr;
    auto canvasPos = [&](GameObject* w) {
        Canvas* c = w ? w->GetComponentInParent<Canvas>() : nullptr;
        return c ? c->ScreenToCanvas(pos) : pos;
    };

    GameObject* hovered = _hovered.get();
    if (widget != hovered) {
        if (hovered) Post<ecs::UiPointerExitEvent>(hovered, canvasPos(hovered));
        if (widget) Post<ecs::UiPointerEnterEvent>(widget, canvasPos(widget));
        _hovered = widget;
    }

    if (Input::RawMouseButtonDown(0)) {
        _pressActive = !guiWants;
        // A press on a widget that has only just appeared, or one more tap of a burst that began
        // before it appeared, was aimed at what was there before.
        _pressTime = Time::UnscaledTimeSinceStart();
        _burstStart = BurstStartFor(pos, _pressTime);
        _lastPressPosition = pos;
        _pressed = AcceptsPress(widget, _burstStart) ? widget : nullptr;
        _pressPosition = pos;
        _dragging = false;
        if (GameObject* pressed = _pressed.get()) Post<ecs::UiPointerDownEvent>(pressed, canvasPos(pressed));
    }
    GameObject* pressed = _pressed.get();
    if (_pressActive && pressed && Input::RawMouseButton(0) && pos != _lastPointer) {
        if (!_dragging && glm::distance(pos, _pressPosition) > UiEventEmitter::kDragThreshold) {
            _dragging = true;
            PostDrag<ecs::UiBeginDragEvent>(pressed, canvasPos(pressed), pos - _pressPosition);
        } else if (_dragging) {
            PostDrag<ecs::UiDragEvent>(pressed, canvasPos(pressed), pos - _lastPointer);
        }
    }
    if (Input::RawMouseButtonUp(0)) {
        if (_pressActive && pressed) {
            Post<ecs::UiPointerUpEvent>(pressed, canvasPos(pressed));
            if (_dragging) {
                PostDrag<ecs::UiEndDragEvent>(pressed, canvasPos(pressed), pos - _lastPointer);
                if (widget) Post<ecs::UiDropEvent>(widget, canvasPos(widget));
            }
            // The widget must have stayed shown since the press (not gone and back meanwhile).
            const Shown* shown = ShownEntry(widget);
            if (widget == pressed && shown != nullptr && shown->since <= _pressTime) {
                Post<ecs::UiClickEvent>(widget, canvasPos(widget));
                PointerEventData e;
                e.position = pos;
                e.pressPosition = _pressPosition;
                e.canvasPosition = canvasPos(widget);
                e.target = widget;
                widget->ForEachComponent<Behaviour>([&](Behaviour& b) {
                    if (b.isActiveAndEnabled()) b.OnPointerClick(e);
                });
            }
        }
        _pressed.reset();
        _pressActive = false;
        _dragging = false;
        _lastRelease = Time::UnscaledTimeSinceStart();
    }
    _lastPointer = pos;
}

void UiModule::Render() {
    Startup();
    _drawCalls = 0;
    const std::vector<Canvas*>& canvases = SortedCanvases();
    // Without a renderer (headless) nothing is drawn: world-space canvases, a panel over every
    // unit in a battle, are laid out for their rects only, and their draw lists are neither
    // collected nor hashed. When drawing starts, the first collected list is compared with the
    // last one built, so a canvas that changed meanwhile rebuilds then.
    for (Canvas* c : canvases) LayoutCanvas(StateOf(c), _renderer != nullptr || !c->worldSpace());
    if (!_renderer) return;
    const int width = Screen::width(), height = Screen::height();
    // World-space canvases belong to the scene: drawn first, through the main camera, farthest
    // first so nearer panels blend over farther ones.
    if (const Camera* camera = Camera::main()) {
        const CameraView view = camera->View();
        // Canvases wholly outside the view are left out: every vertex of a draw that reaches past
        // the screen costs a software rasteriser its clipping path.
        const Frustum frustum = Frustum::FromViewProjection(view.ViewProjection());
        _worldOrder.clear();
        for (Canvas* c : canvases) {
            if (!c->worldSpace()) continue;
            const Matrix4 toWorld = c->canvasToWorld();
            const UiRect root = c->rootRect();
            const Vector3 centre(toWorld * Vector4(root.center(), 0.0f, 1.0f));
            const float scale = std::sqrt(std::max(glm::dot(Vector3(toWorld[0]), Vector3(toWorld[0])),
                                                   glm::dot(Vector3(toWorld[1]), Vector3(toWorld[1]))));
            if (!frustum.IntersectsSphere(centre, glm::length(root.size) * 0.5f * scale)) continue;
            _worldOrder.push_back({glm::distance(c->transform().position(), view.position), c});
        }
        std::sort(_worldOrder.begin(), _worldOrder.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        _worldDraws.clear();
        for (const auto& [distance, c] : _worldOrder)
            _worldDraws.push_back({&StateOf(c).mesh, c->canvasToWorld()});
        _drawCalls += _renderer->DrawWorld(_worldDraws, view.ViewProjection(), width, height, _fontKeys);
    }
    for (Canvas* c : canvases) {
        if (c->worldSpace()) continue;
        CanvasState& s = StateOf(c);
        _drawCalls += _renderer->Draw(c, s.mesh, s.meshChanged,
                                      UiRenderer::ScreenProjection(c->scaleFactor(), width, height), width,
                                      height, _fontKeys);
    }
}

// False means the GUI is not running and no frame was opened.
bool UiModule::BeginGUI() {
    if (!_imgui.active()) return false;
    _imgui.NewFrame(Screen::width(), Screen::height());
    return true;
}

// The capture comes after the GUI frame is finished, so that a screenshot includes it.
void UiModule::EndGUI() {
    _imgui.EndFrame();
    if (auto* render = EngineModules::Get<RenderModule>()) render->CaptureIfDue();
}

// Startup and EndGUI find the RenderModule through EngineModules, and both check for null in case
// none is registered.
void RegisterRenderAndUi() {
    RegisterSdlPlatform();
    EngineModules::Register(std::make_unique<RenderModule>());
    EngineModules::Register(std::make_unique<UiModule>());
}

}  // namespace engine
