// Canvas: the root of a screen-space UI tree. Its children are laid out in a reference
// resolution (default 1080 x 1920, portrait) scaled to the window: `matchWidthOrHeight` 0 keeps
// the reference width across the window (the default: portrait layouts stay intact on taller
// phones), 1 keeps the height, values between blend in log space. Draw order is hierarchy order
// (later siblings on top); among canvases, higher `sortOrder` draws later and is hit first.
// Disabling the Canvas component hides the whole tree and stops its pointer events.
#pragma once

#include <cstdint>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Canvas final : public Behaviour {
public:
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.0f;
    int sortOrder = 0;

    template <class V>
    void Reflect(V& v) {
        v("referenceResolution", referenceResolution);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("sortOrder", sortOrder);
    }

    // Window pixels per canvas unit at the current screen size.
    float scaleFactor() const;
    // The canvas's own rect in canvas units (the whole screen).
    UiRect rootRect() const;
    // Screen pixels (origin bottom-left) to canvas units and back.
    Vector2 ScreenToCanvas(Vector2 screen) const { return screen / scaleFactor(); }
    Vector2 CanvasToScreen(Vector2 canvas) const { return canvas * scaleFactor(); }

    // Mesh rebuilds so far (a frame with no visible change rebuilds nothing); for figures and tests.
    int rebuildCount() const { return _rebuilds; }

private:
    friend class UiModule;
    int _rebuilds = 0;
    uint64_t _lastHash = 0;
    bool _hasMesh = false;
};

}  // namespace engine
