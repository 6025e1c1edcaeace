// Pointer and keyboard input for one frame. Platform events (SDL in a window, or a scripted
// source in tests, bots and replays) are fed in between frames; game code reads the state of the
// current frame. Touch drives the same primary pointer as mouse button 0.
//
// Screen positions are pixels of the window with the origin at the bottom-left corner, +Y up, so
// "Mouse Y" is positive when the pointer moves up. The axes "Mouse X"/"Mouse Y" give the pointer
// movement since the last frame at 0.1 axis units per pixel.
//
// Decisions:
// - Edges belong to the frame in which the event was fed: BeginFrame clears them, the events fed
//   after it set them, and game code reads them until the next BeginFrame.
// - A press and a release fed within one frame (a quick tap, common in scripts) report both
//   GetMouseButtonDown and GetMouseButtonUp for that frame while GetMouseButton is already false,
//   so "down" handlers and "up" handlers both run once and nothing stays held. A release then a
//   press within one frame reports both edges with the button held.
// - A second press of a held button, or a release of a free one, changes nothing: the platform
//   may repeat events (key repeat, focus changes) and must not fabricate edges.
// - PointerDown places the pointer without counting as movement, so a touch landing away from the
//   previous touch does not read as a swipe; moves and the release position do count.
// - AnyKeyDown includes the mouse buttons ("press anything to continue").
// - Buttons outside 0..2 and KeyCode::None are ignored.
// - An overlay may capture the pointer (the immediate-mode GUI does for a press that began on one
//   of its windows, until that press is released): the game's reads then see the buttons released
//   with no edges and the mouse axes still, so a tap on a debug control never also aims or fires.
//   The position still follows. The UI itself reads the real buttons through the Raw* calls.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/InputEvent.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Math.h"

namespace engine {

class Input {
public:
    // Pointer axes count in pixels of a 960 px tall reference screen: a drag of a third of the
    // screen's height turns the axis by the same amount on a 720 px window and on a 2400 px phone.
    static constexpr float kAxisPerPixel = 0.1f;      // axis units per pixel at the reference
    static constexpr int kAxisReferenceHeight = 960;  // pixels
    static void SetAxisScreenHeight(int pixels);      // the screen's height (Screen::SetSize)
    static float AxisPerPixel();                      // axis units per pixel of this screen

    static bool GetMouseButtonDown(int button);   // pressed this frame
    static bool GetMouseButton(int button);       // held
    static bool GetMouseButtonUp(int button);     // released this frame
    static Vector2 MousePosition();               // pixels, origin bottom-left
    static float GetAxis(std::string_view name);  // "Mouse X", "Mouse Y"; 0 for any other name
    static bool GetKeyDown(KeyCode key);          // went down this frame
    static bool GetKey(KeyCode key);              // held
    static bool GetKeyUp(KeyCode key);            // went up this frame
    static bool AnyKeyDown();
    // Every key change fed since BeginFrame, in order: a key pressed and released within the
    // frame appears twice (the immediate-mode GUI replays them one change per frame).
    static const std::vector<InputEvent>& KeyEventsThisFrame();

    // ---- the pointer captured by an overlay -----------------------------------------------------
    static void SetPointerCaptured(bool captured);
    static bool pointerCaptured();
    static bool RawMouseButtonDown(int button);
    static bool RawMouseButton(int button);
    static bool RawMouseButtonUp(int button);

    // ---- fed by the platform layer or a scripted source ---------------------------------------
    // Ends the previous frame's edges (down/up this frame, axis deltas); call before feeding a frame.
    static void BeginFrame();
    static void PointerDown(Vector2 position, int button = 0);
    static void PointerMove(Vector2 position);
    static void PointerUp(Vector2 position, int button = 0);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void Apply(const InputEvent& event);  // the same as the matching call above
    static void Reset();  // everything released, no edges, pointer position unknown, not captured

    // Called with every valid event fed in, before it is applied (the input recorder). One
    // observer at a time; an empty function removes it.
    static void SetObserver(std::function<void(const InputEvent&)> observer);
};

}  // namespace engine
