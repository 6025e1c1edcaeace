// The size of the screen the game draws to, in pixels: the window's drawable size, or the --size
// option when there is no window (headless runs still lay out the canvas and hit-test at it).
#pragma once

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);  // the platform and the render module keep it current
};

}  // namespace engine
