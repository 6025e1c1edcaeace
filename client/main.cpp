// gatesling: a 3D battle game where the player defends a gate with a slingshot.
// The engine's app runs everything: command line, scenes, frame loop.
#include "client/GameInstall.h"
#include "engine/app/App.h"

int main(int argc, char** argv) {
    Client::InstallGame({.autoplay = true});
    // Static: in the browser the frames run after main has returned (engine/app/Host.h).
    static engine::App app;
    return app.Run(argc, argv);
}
