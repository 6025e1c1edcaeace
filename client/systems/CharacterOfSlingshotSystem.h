// CharacterOfSlingshotSystem: a unit thrown from the slingshot, from its flight as a ragdoll to the
// fighter that replaces it. Landing is not looked for in the first second (the body may hang
// slowly at the top of its arc); after that the body must stay under kRestSpeed for longer than
// Config.characters.ragdollLieDownDuration without interruption, then it stands up, and 1.5 s
// later a player fighter with the health and damage upgrades takes its place at the body's root
// position and rotation, but only when the navigation mesh is within 1 m (a body on a roof or
// off the arena is lost). A body still not done after 10 s is lost too. Body and trail go back to
// their pools either way.
#pragma once

#include "client/components/ProjectileComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/services/GameService.h"
#include "client/services/PoolService.h"
#include "client/services/TrailService.h"
#include "client/services/UpgradeSaves.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class CharacterOfSlingshotSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kFlightDuration = 1.0f;  // seconds before landing is looked for
    static constexpr float kRestSpeed = 0.1f;       // m/s under which the body counts as lying still
    // While the watched bone lies still, the whole body is put to sleep once no bone moves this
    // fast (m/s): limbs still settling that slowly (a few millimetres a frame) stop there rather
    // than keep every bone of the body in the solver for the rest of the wait.
    static constexpr float kLimbRestSpeed = 0.3f;
    static constexpr float kStandUpDuration = 1.5f;  // seconds from stand-up to the fighter
    static constexpr float kMaxLifetime = 10.0f;     // seconds before an unsettled body is lost
    static constexpr float kNavMeshDistance = 1.0f;  // metres from the body to walkable ground

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_filter);
        v(_sceneData);
        v(_gameService);
        v(_config);
        v(_upgradeSaves);
        v(_poolService);
        v(_trailService);
    }
    void Run() override;
    void Tick(float deltaTime);

private:
    void SpawnCharacter(const engine::Template& prefab, const engine::Vector3& position,
                        const engine::Quaternion& rotation);
    void End(int entity, CharacterOfSlingshot& unit);  // body and trail back, entity gone

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<CharacterOfSlingshot>>* _filter = nullptr;
    SceneData* _sceneData = nullptr;
    GameService* _gameService = nullptr;
    Config* _config = nullptr;
    UpgradeSaves* _upgradeSaves = nullptr;
    PoolService* _poolService = nullptr;
    TrailService* _trailService = nullptr;
};

}  // namespace Client
