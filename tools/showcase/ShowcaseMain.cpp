// showcase: runs a scene (by default the render and UI showcase) in a window or headless with
// --screenshot. It installs what the game installs (the same modules and options, as
// `gatesling --scene Showcase`).
#include <string>
#include <vector>

#include "client/GameInstall.h"
#include "engine/app/App.h"

int main(int argc, char** argv) {
    Client::InstallGame();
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
