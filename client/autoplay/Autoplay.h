// Autoplay: the command-line switches that put a bot in the player's seat and fingerprint a run.
//
//   --autoplay                 a bot plays (AutoplayBot) through engine::Input
//   --autoplay-levels N        stop after N level results (win, fail or timeout); 0: play on
//   --autoplay-policy NAME     lobby policy: cheapest (default), units, none, idle (never shoots)
//   --autoplay-log-shots       one line per shot (target, marker, predicted landing)
//   --state-hash               print "state-hash: <16 hex digits>" (StateHash) when the run ends
//
// The game's rules read none of these: the options install client-side behaviour, as a player's
// launch options would. InstallAutoplay must run before the render and UI modules are registered,
// so that the bot's input of a frame reaches Input before the UI routes the pointer, exactly
// where a --input script's events arrive.
#pragma once

namespace Client {

void InstallAutoplay();

}  // namespace Client
