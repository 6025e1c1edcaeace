// Records of the fighting behaviours: the per-frame attack behaviour a fighting unit runs while its
// ground AI keeps it in Attack or AttackDoor, and the aura count of a unit that stands in damage
// auras. Their systems (AiAttackSystem, CharacterIncreaseDamage*System) own their meaning.
#pragma once

#include <cstdint>

namespace Client {

// Exists only while the ground AI is in Attack or AttackDoor: any change of activity removes it, so
// the next fight starts from a fresh record (and its first-frame choice of state).
struct AiAttack {
    enum class State : int32_t { Idle = 0, Pursuit = 1, Attack = 2 };
    State state = State::Idle;
    bool isStateInit = false;        // the current state's entry actions have run
    bool isInit = false;             // the first-frame choice of state has run
    bool animAttackEvent = false;    // a blow landed in the animation since the last pass
    bool needResetCharacter = true;  // clear isAttack/isWalk at the start of the next pass
    static void AutoReset(AiAttack& a) { a = AiAttack{}; }
};

// On an ally inside one or more damage auras. Counts the auras, so an ally in two gets +2 per blow
// and keeps its effect until it has left both; removed when the count falls back to 0.
struct CharacterIncreaseDamageBuff {
    int32_t amount = 0;  // auras the ally stands in = bonus damage per blow
};

}  // namespace Client
