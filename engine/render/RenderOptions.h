// Command-line options of the render module: --size WxH (window size, and the screen size of
// headless runs) and --screenshot FILE (writes the last rendered frame as PNG; in a headless run
// it makes the module render offscreen). Registered by RegisterRenderOptions().
#pragma once

#include <string>

namespace engine {

struct RenderOptions {
    int width = 540;
    int height = 960;
    std::string screenshot;      // "" : none
    bool forceGraphics = false;  // render offscreen even when headless (figures, tests)

    static RenderOptions& Get();
};

void RegisterRenderOptions();

}  // namespace engine
