/*
 * Folds the input events fed between frames into one process-wide state that game code polls. The
 * PointerDown, PointerMove, PointerUp, KeyDown and KeyUp calls only build an InputEvent; Apply
 * checks it, shows it to the observer and then updates the switches and pointer. Each Switch keeps
 * a lasting held flag and two edges that BeginFrame clears, so BeginFrame has to run before a
 * frame's events are fed. Key reads ignore pointer capture, while the Get button and axis reads go
 * idle under it.
 */
#include "engine/core/Input.h"

#include <array>
#include <vector>

namespace engine {
namespace {

constexpr int kButtonCount = 3;
constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

struct Switch {
    bool held = false;
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
};

struct InputState {
    std::array<Switch, kButtonCount> buttons{};
    std::array<Switch, kKeyCount> keys{};
    Vector2 position{0, 0};
    bool positionKnown = false;    // no delta for the very first position after Reset
    Vector2 delta{0, 0};           // pointer movement fed since BeginFrame, pixels
    bool pointerCaptured = false;  // an overlay owns the pointer: the game's reads see it idle
    std::function<void(const InputEvent&)> observer;
    std::vector<InputEvent> keyEvents;  // key changes fed since BeginFrame, in order
};

InputState& State() {
    static InputState state;
    return state;
}

// Returns true only on a real change, which Apply needs to keep key repeats out of keyEvents. An
// up edge set earlier in the frame is left standing.
bool Press(Switch& s) {
    if (s.held) return false;
    s.held = true;
    s.down = true;
    return true;
}

bool Release(Switch& s) {
    if (!s.held) return false;
    s.held = false;
    s.up = true;
    return true;
}

bool ValidButton(int button) {
    return button >= 0 && button < kButtonCount;
}
bool ValidKey(KeyCode key) {
    return key > KeyCode::None && key < KeyCode::Count;
}

// Null for an invalid button, which the Raw reads turn into false rather than indexing past the
// array.
const Switch* Button(int button) {
    return ValidButton(button) ? &State().buttons[button] : nullptr;
}
const Switch* Key(KeyCode key) {
    return ValidKey(key) ? &State().keys[static_cast<int>(key)] : nullptr;
}

// Movement adds up over the frame: moves from x 10 to 14 and then to 11 give a delta of 4 - 3 = 1.
// With `counts` false the position jumps but the delta gathered so far stays.
void MoveTo(Vector2 position, bool counts) {
    InputState& s = State();
    if (counts && s.positionKnown) s.delta += position - s.position;
    s.position = position;
    s.positionKnown = true;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return !State().pointerCaptured && RawMouseButtonDown(button);
}
bool Input::GetMouseButton(int button) {
    return !State().pointerCaptured && RawMouseButton(button);
}
bool Input::GetMouseButtonUp(int button) {
    return !State().pointerCaptured && RawMouseButtonUp(button);
}
bool Input::RawMouseButtonDown(int button) {
    return Button(button) && Button(button)->down;
}
bool Input::RawMouseButton(int button) {
    return Button(button) && Button(button)->held;
}
bool Input::RawMouseButtonUp(int button) {
    return Button(button) && Button(button)->up;
}
void Input::SetPointerCaptured(bool captured) {
    State().pointerCaptured = captured;
}
bool Input::pointerCaptured() {
    return State().pointerCaptured;
}
Vector2 Input::MousePosition() {
    return State().position;
}

namespace {
// Lives outside InputState, so Reset keeps the screen height.
int g_axisScreenHeight = Input::kAxisReferenceHeight;
}  // namespace

void Input::SetAxisScreenHeight(int pixels) {
    if (pixels > 0) g_axisScreenHeight = pixels;
}
// A drag of a third of the height gives 32 units on any screen: at 720 px, 240 x 0.1 x 960 / 720;
// at 2400 px, 800 x 0.04.
float Input::AxisPerPixel() {
    return kAxisPerPixel * static_cast<float>(kAxisReferenceHeight) / static_cast<float>(g_axisScreenHeight);
}

float Input::GetAxis(std::string_view name) {
    if (State().pointerCaptured) return 0.0f;
    if (name == "Mouse X") return State().delta.x * AxisPerPixel();
    if (name == "Mouse Y") return State().delta.y * AxisPerPixel();
    return 0.0f;
}

bool Input::GetKeyDown(KeyCode key) {
    return Key(key) && Key(key)->down;
}
bool Input::GetKey(KeyCode key) {
    return Key(key) && Key(key)->held;
}
bool Input::GetKeyUp(KeyCode key) {
    return Key(key) && Key(key)->up;
}

bool Input::AnyKeyDown() {
    const InputState& s = State();
    for (const Switch& k : s.keys)
        if (k.down) return true;
    for (const Switch& b : s.buttons)
        if (b.down && !s.pointerCaptured) return true;
    return false;
}

void Input::BeginFrame() {
    InputState& s = State();
    for (Switch& k : s.keys) k.down = k.up = false;
    for (Switch& b : s.buttons) b.down = b.up = false;
    s.delta = Vector2(0, 0);
    s.keyEvents.clear();
}

// A reference to the live list: BeginFrame empties it and later key events extend it, so copy what
// must outlast the frame.
const std::vector<InputEvent>& Input::KeyEventsThisFrame() {
    return State().keyEvents;
}

void Input::PointerDown(Vector2 position, int button) {
    Apply({InputEvent::Kind::PointerDown, position, button, KeyCode::None});
}
void Input::PointerMove(Vector2 position) {
    Apply({InputEvent::Kind::PointerMove, position, 0, KeyCode::None});
}
void Input::PointerUp(Vector2 position, int button) {
    Apply({InputEvent::Kind::PointerUp, position, button, KeyCode::None});
}
void Input::KeyDown(KeyCode key) {
    Apply({InputEvent::Kind::KeyDown, {0, 0}, 0, key});
}
void Input::KeyUp(KeyCode key) {
    Apply({InputEvent::Kind::KeyUp, {0, 0}, 0, key});
}

void Input::Apply(const InputEvent& e) {
    InputState& s = State();
    // Rejects a bad button or key before the observer runs, so it is neither recorded nor used as
    // an array index below.
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
        case InputEvent::Kind::PointerUp:
            if (!ValidButton(e.button)) return;
            break;
        case InputEvent::Kind::PointerMove:
            break;
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
            if (!ValidKey(e.key)) return;
            break;
    }
    // The observer also sees repeated presses and releases that change nothing below, and Input
    // reads made inside it still give the state before this event.
    if (s.observer) s.observer(e);
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            MoveTo(e.position, false);
            Press(s.buttons[e.button]);
            break;
        case InputEvent::Kind::PointerMove:
            MoveTo(e.position, true);
            break;
        case InputEvent::Kind::PointerUp:
            MoveTo(e.position, true);
            Release(s.buttons[e.button]);
            break;
        case InputEvent::Kind::KeyDown:
            if (Press(s.keys[static_cast<int>(e.key)])) s.keyEvents.push_back(e);
            break;
        case InputEvent::Kind::KeyUp:
            if (Release(s.keys[static_cast<int>(e.key)])) s.keyEvents.push_back(e);
            break;
    }
}

void Input::Reset() {
    InputState& s = State();
    // The observer is carried over the wipe, so a recording goes on across a Reset.
    auto observer = std::move(s.observer);
    s = InputState{};
    s.observer = std::move(observer);
}

void Input::SetObserver(std::function<void(const InputEvent&)> observer) {
    State().observer = std::move(observer);
}

}  // namespace engine
