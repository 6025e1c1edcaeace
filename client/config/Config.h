// Config: the root configuration data asset (assets/config/Config.json). Read-only at run time;
// the level start-up injects it and its sub-assets into the systems.
#pragma once

#include <cstdint>
#include <vector>

#include "client/config/AdsConfig.h"
#include "client/config/LevelConfig.h"
#include "client/config/LevelGroupConfig.h"
#include "client/config/PlayerExperienceConfig.h"
#include "client/config/UpgradeConfig.h"
#include "client/config/UpgradePopupConfig.h"
#include "client/config/WavePointSharedConfig.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/FieldRule.h"

namespace Client {

// Which aiming control the slingshot gets; any other value gives it none.
enum class PlayerControllType : int32_t { A = 0, B = 1 };

struct EnemyConfig {
    bool canExitOfAttackDoorIfSelfHit = false;  // an enemy attacking the door may leave it when hit
    template <class V>
    void Reflect(V& v) {
        v("canExitOfAttackDoorIfSelfHit", canExitOfAttackDoorIfSelfHit);
    }
};

struct CharactersConfig {
    float ragdollLieDownDuration = 0.8f;  // seconds a landed unit lies still before standing up
    template <class V>
    void Reflect(V& v) {
        v("ragdollLieDownDuration", ragdollLieDownDuration);
    }
};

struct Config {
    std::vector<int32_t> selfLayer;  // physics layer of a team's characters, by team id
    std::vector<int32_t> enemyMask;  // layer mask of the arrow hit test, by team id
    PlayerControllType playerControllType = PlayerControllType::A;
    int32_t stoneMask = 0;  // layer mask of the stone explosion
    engine::AssetRef<engine::Material> playerTeamMaterial;
    engine::Vector3 arrowHitScale{2, 2, 2};
    EnemyConfig enemy;
    CharactersConfig characters;
    UpgradeConfig upgrade;
    LevelConfig level;
    engine::AssetRef<PlayerExperienceConfig> playerExperience;
    engine::AssetRef<LevelGroupConfig> levelGroupConfig;
    engine::AssetRef<UpgradePopupConfig> upgradePopupConfig;
    engine::AssetRef<WavePointSharedConfig> wavePointSharedConfig;
    AdsConfig adsConfig;

    template <class V>
    void Reflect(V& v) {
        v("selfLayer", selfLayer);
        v("enemyMask", enemyMask);
        v("playerControllType", playerControllType);
        v("stoneMask", stoneMask);
        v("playerTeamMaterial", playerTeamMaterial, engine::Required());  // fighters of the player's team
        v("arrowHitScale", arrowHitScale);
        v("enemy", enemy);
        v("characters", characters);
        v("upgrade", upgrade);
        v("level", level);
        v("playerExperience", playerExperience);
        v("levelGroupConfig", levelGroupConfig);
        v("upgradePopupConfig", upgradePopupConfig);
        v("wavePointSharedConfig", wavePointSharedConfig);
        v("adsConfig", adsConfig);
    }
};

}  // namespace Client
