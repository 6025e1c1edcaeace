// CharacterDamagePrepareSystem: lands the blows units issued this frame (CharacterDamagePrepare,
// already raised by the aura bonus). A melee blow damages its target at once, through the shared
// Damage record, and plays the scene's one blow effect at the attacker's blow point; a ranged blow
// becomes a shot aimed at its target; a unit with no attack type does nothing. Blows whose attacker
// has died are dropped.
//
// Ranged aim: close targets (under 3 m) are aimed at directly; farther ones one second ahead along
// their navigation agent's velocity, so a walking target is met where it will be. The door (no
// Character) is never led. The aim is raised 1.3 m to the body's middle. A lob follows the ballistic
// launch velocity with a peak 0.1 x the distance high; a straight shot starts at 5 m/s.
#pragma once

#include "client/components/CharacterComponents.h"
#include "client/components/DamageComponents.h"
#include "client/config/SceneData.h"
#include "engine/core/Math.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CharacterView;

class CharacterDamagePrepareSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kLeadDistance = 3.0f;   // metres: nearer targets are not led
    static constexpr float kAimHeight = 1.3f;      // metres above the target's root
    static constexpr float kStraightSpeed = 5.0f;  // m/s of a shot without a lob
    static constexpr float kArcPerMetre = 0.1f;    // peak height of a lob per metre of distance

    struct Shot {
        engine::Vector3 start{0.0f};
        engine::Vector3 aim{0.0f};
        float distance = 0;
        engine::Vector3 velocity{0.0f};
    };

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_sceneData);
    }
    void Run() override;

    // The ranged shot of `attacker` at `target`; `lead` is the target's velocity (zero for the door).
    static Shot AimShot(const CharacterView& attacker, const engine::Transform& target,
                        const engine::Vector3& lead, float gravityY);

private:
    void Melee(const CharacterView& attacker, const CharacterDamagePrepare& blow);
    void Ranged(const CharacterView& attacker, const CharacterDamagePrepare& blow);

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CharacterDamagePrepare>>* _filter = nullptr;
    SceneData* _sceneData = nullptr;
};

}  // namespace Client
