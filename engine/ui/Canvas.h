// Canvas: the root of a screen-space UI tree. Its children are laid out in a reference
// resolution (default 1080 x 1920, portrait) scaled to the window by `screenMatchMode`:
// - "matchWidthOrHeight" (the default): `matchWidthOrHeight` 0 keeps the reference width across
//   the window (portrait layouts stay intact on taller phones), 1 keeps the height, values between
//   blend in log space;
// - "expand": the scale of the shorter side against the reference, so the whole reference rect
//   fits on any screen and the canvas grows along the other side (a portrait layout on a wide
//   screen keeps its height and gains room left and right);
// - "shrink": the larger of the two scales, so the canvas never exceeds the reference on either
//   side and part of the reference rect may fall off screen.
// Draw order is hierarchy order (later siblings on top); among canvases, higher `sortOrder` draws
// later and is hit first. Disabling the Canvas component hides the whole tree and stops its
// pointer events.
//
// Safe area: a widget whose RectTransform sets `fitSafeArea` is laid out in its parent's rect cut
// down to safeRect(), the part of the screen the safe-area insets (Screen.h) leave free.
//
// World space (`renderMode` "worldSpace"): the canvas is a flat panel in the 3D scene, seen through
// the main camera and hidden behind nearer geometry (depth-tested, not written). Its rect is its
// own RectTransform's size around its pivot, in canvas units on the object's local XY plane; the
// object's transform places it (a local scale of 0.01 makes 100 units one metre). Its front is
// seen looking along its +Z axis. World-space canvases draw before the screen-space ones, farthest
// first, and take no pointer events.
#pragma once

#include <cstdint>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/RectLayout.h"

namespace engine {

enum class CanvasRenderMode { ScreenSpace, WorldSpace };

class Canvas final : public Behaviour {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    Vector2 referenceResolution{1080, 1920};                                // screen space
    CanvasScaleMode screenMatchMode = CanvasScaleMode::MatchWidthOrHeight;  // screen space
    float matchWidthOrHeight = 0.0f;  // screen space, "matchWidthOrHeight" mode; 0..1
    int sortOrder = 0;

    template <class V>
    void Reflect(V& v) {
        v("renderMode", renderMode);
        v("referenceResolution", referenceResolution);
        v("screenMatchMode", screenMatchMode);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("sortOrder", sortOrder);
    }

    bool worldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }
    // Window pixels per canvas unit at the current screen size (1 for a world-space canvas).
    float scaleFactor() const;
    // The canvas's own rect in canvas units: the whole screen, or in world space the canvas's
    // RectTransform rect around its pivot (the object's origin).
    UiRect rootRect() const;
    // The root rect less the screen's safe-area insets (canvas units); the root rect itself for a
    // world-space canvas.
    UiRect safeRect() const;
    // Canvas units to world space (world-space canvases; the identity for screen space).
    Matrix4 canvasToWorld() const;
    // Screen pixels (origin bottom-left) to canvas units and back.
    Vector2 ScreenToCanvas(Vector2 screen) const { return screen / scaleFactor(); }
    Vector2 CanvasToScreen(Vector2 canvas) const { return canvas * scaleFactor(); }

    // Mesh rebuilds so far (a frame with no visible change rebuilds nothing); for figures and tests.
    int rebuildCount() const { return _rebuilds; }

private:
    friend class UiModule;
    int _rebuilds = 0;
    // The layout state the UiModule keeps for this canvas, valid while _stateSerial is the
    // module's current serial (the module owns the state and changes its serial when it drops it).
    void* _moduleState = nullptr;
    uint64_t _stateSerial = 0;
};

}  // namespace engine
