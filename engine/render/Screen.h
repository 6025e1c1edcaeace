// The size of the screen the game draws to, in pixels: the window's drawable size, or the --size
// option when there is no window (headless runs still lay out the canvas and hit-test at it).
//
// The safe area is the part of the screen that no notch, rounded corner or system bar covers,
// given as insets from each edge in pixels. A desktop window has none (all zero); the --safe-area
// option sets them to try a phone's shape, and a platform layer that learns them (a browser's
// env(safe-area-inset-*), a phone's window insets) calls SetSafeAreaInsets.
#pragma once

namespace engine {

struct ScreenInsets {
    int left = 0, top = 0, right = 0, bottom = 0;  // pixels
    friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);  // the platform and the render module keep it current

    static ScreenInsets safeAreaInsets();
    // Negative insets count as 0.
    static void SetSafeAreaInsets(const ScreenInsets& insets);
};

}  // namespace engine
