// StateHash: one number for what the player's world is at a moment, so two runs can be compared
// (--state-hash prints it at exit). It covers every character of the level (entity, team, world
// position, health, fight state, still flying or not), the game's state and the door's health,
// the balance, the level counter and the bytes the save file would hold.
//
// Floats enter by their bit patterns: equal hashes mean the runs agree exactly, not roughly.
#pragma once

#include <cstdint>
#include <string>

namespace Client {

struct StateHash {
    // The hash of the running game now (64-bit FNV-1a).
    static uint64_t Compute();
    // "0123456789abcdef".
    static std::string Hex(uint64_t hash);
};

}  // namespace Client
