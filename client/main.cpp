// gatesling: a 3D battle game where the player defends a gate with a slingshot.
// The engine's app runs everything: command line, scenes, frame loop.
#include "bench/ecs/AllocationCounter.h"
#include "client/GameInstall.h"
#include "client/measure/PlayedBattle.h"
#include "engine/app/App.h"

int main(int argc, char** argv) {
    // A measurement instead of the game: the same played battle as bench/battle's, here or in the
    // browser (client/measure/PlayedBattle.h).
    if (Client::measure::WantsPlayedBattle(argc, argv))
        return Client::measure::RunPlayedBattle(argc, argv, bench::AllocationCount);
    Client::InstallGame({.autoplay = true});
    // Static: in the browser the frames run after main has returned (engine/app/Host.h).
    static engine::App app;
    return app.Run(argc, argv);
}
