// SlingshotCreateProjectineSystem: loads the slingshot when a reload has finished. A load holds
// UpgradeSaves.unitsLevel + 1 copies of the current launch item, whatever its type, all taken from
// the pools and laid at the rubber point (the pouch update keeps them there afterwards): ragdoll
// bodies in their slingshot pose and the player's colour for units, arrow or stone objects
// otherwise. One loading effect plays per load. Loaded stones are kinematic until the launch, so
// stones sharing the pouch cannot arm each other.
//
// A load whose configuration is missing (a queue id past the launch list, a unit item without a
// character template or ragdoll body, no arrow or stone config on the view) logs an error naming
// what is missing and loads nothing; the launch then throws an empty pouch.
#pragma once

#include "client/components/SlingshotComponents.h"
#include "client/config/Config.h"
#include "client/config/SceneData.h"
#include "client/services/PoolService.h"
#include "client/services/UpgradeSaves.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class SlingshotCreateProjectineSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr float kPouchDepth = 0.5f;  // arrows and stones sit this far along the rubber's z

    template <class V>
    void Fields(V& v) {
        v(_filter);
        v(_sceneData);
        v(_upgradeSaves);
        v(_config);
        v(_poolService);
    }
    void Run() override;

private:
    void CreateStone(Slingshot& slingshot, int projectileCount);
    void CreateCharacter(Slingshot& slingshot, const engine::AssetRef<engine::Template>& characterPrefab,
                         int projectileCount);
    void CreateArrow(Slingshot& slingshot, int projectileCount);

    engine::ecs::Filter<engine::ecs::Inc<Slingshot, SlingshotCreateProjectileCmd>>* _filter = nullptr;
    SceneData* _sceneData = nullptr;
    UpgradeSaves* _upgradeSaves = nullptr;
    Config* _config = nullptr;
    PoolService* _poolService = nullptr;
};

}  // namespace Client
