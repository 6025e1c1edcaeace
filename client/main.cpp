// gatesling: a 3D battle game where the player defends a gate with a slingshot.
// The engine's app runs everything: command line, scenes, frame loop.
#include "client/autoplay/Autoplay.h"
#include "client/view/GameInstall.h"
#include "engine/app/App.h"

int main(int argc, char** argv) {
    Client::InstallAutoplay();  // first: the bot's input reaches Input before the UI reads it
    Client::InstallGame();
    // Static: in the browser the frames run after main has returned (engine/app/Host.h).
    static engine::App app;
    return app.Run(argc, argv);
}
