// The composition root: everything a program that runs the game registers before its app starts,
// in the one order every hook runs in. The game, the tests that run the game's scenes, the battle
// benchmark, the showcase and the figure tool all install through here, so they run the same modules.
//
//     Client::InstallGame({.autoplay = true});   // main, before App::Run
//
// In order: the bot (with `autoplay`: its options and module, first, so that its input of a frame
// reaches Input before the UI routes the pointer, exactly where a --input script's events arrive),
// the simulated SDKs and the advert types, physics, navigation, animation, render and UI (with the
// windowed platform), audio, the debug window, hot reload and the pool recall before a scene
// unloads. Installing again leaves one of each module and option (a name is registered once).
#pragma once

namespace Client {

struct GameInstallOptions {
    bool autoplay = false;  // --autoplay, --state-hash and the other bot options, and the bot's module
};

void InstallGame(const GameInstallOptions& options = {});

}  // namespace Client
