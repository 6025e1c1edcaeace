// Everything a program that runs the game installs before App::Run: the engine modules (physics,
// navigation, animation, render and UI, SDKs), their options and the game's component types.
#pragma once

namespace Client {

void InstallGame();

}  // namespace Client
