// Constant identifiers shared by the game: team ids, physics layer numbers and animator parameter ids.
// The authored layer setup (assets/physics) and every character animator use exactly these.
#pragma once

#include "engine/anim/AnimHash.h"

namespace Client::Idents {

struct Team {
    static constexpr int PlayerId = 0;
    static constexpr int EnemyId = 1;
};

struct Layers {
    static constexpr int GroundId = 0;
    static constexpr int CharacterPuppet = 8;
    static constexpr int CharacterId = 10;
    static constexpr int EyeAreaDetectA = 14;  // eye areas of team 0
    static constexpr int EyeAreaDetectB = 15;  // eye areas of team 1
};

// Animator parameter ids from the animator's own name hash.
struct Anim {
    static inline const int arrowHit = engine::AnimStringToHash("arrowHit");
    static inline const int fall = engine::AnimStringToHash("fall");
    static inline const int reset = engine::AnimStringToHash("reset");
    static inline const int isAttack = engine::AnimStringToHash("isAttack");
    static inline const int isWalk = engine::AnimStringToHash("isWalk");
    static inline const int playMusic = engine::AnimStringToHash("playMusic");
    static inline const int die = engine::AnimStringToHash("die");
};

}  // namespace Client::Idents
