/*
 * Holds the screen size and safe-area insets as one process-wide state, and passes the height on
 * to the input code at each resize.
 */
#include "engine/render/Screen.h"

#include <algorithm>

#include "engine/core/Input.h"

namespace engine {

namespace {
int g_width = 540;
int g_height = 960;
ScreenInsets g_safeInsets;
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}
void Screen::SetSize(int width, int height) {
    // A zero or negative dimension keeps its old value: SetSize(0, 720) changes only the height.
    if (width > 0) g_width = width;
    if (height > 0) g_height = height;
    Input::SetAxisScreenHeight(g_height);
}

ScreenInsets Screen::safeAreaInsets() {
    return g_safeInsets;
}
void Screen::SetSafeAreaInsets(const ScreenInsets& insets) {
    g_safeInsets = {std::max(insets.left, 0), std::max(insets.top, 0), std::max(insets.right, 0),
                    std::max(insets.bottom, 0)};
}

}  // namespace engine
