// showcase: runs a scene (by default the render and UI showcase) with the render and UI modules,
// in a window or headless with --screenshot. The same options as the game.
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/ui/UiModule.h"

int main(int argc, char** argv) {
    engine::RegisterRenderAndUi();
    std::vector<const char*> args(argv, argv + argc);
    bool hasScene = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--scene", 0) == 0) hasScene = true;
    if (!hasScene) {
        args.push_back("--scene");
        args.push_back("Showcase");
    }
    engine::App app;
    return app.Run(static_cast<int>(args.size()), args.data());
}
