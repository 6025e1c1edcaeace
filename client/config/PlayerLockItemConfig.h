// One launchable item: what the slingshot throws for it and its pictures.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "engine/ui/Sprite.h"

namespace Client {

struct PlayerLockItemConfig {
    enum class Type : int32_t { Unit = 0, Arrow = 1, Stone = 2 };

    Type type = Type::Unit;
    std::string displayName;                                // shown on the win screen's unlock card
    engine::AssetRef<engine::Template> characterPrefab;     // launched when type is Unit
    engine::AssetRef<engine::Sprite> sprite;                // win screen experience bar fill
    engine::AssetRef<engine::Sprite> spriteBackground;      // behind it
    engine::AssetRef<engine::Sprite> slingshotQueueSprite;  // launch-queue popup icon

    template <class V>
    void Reflect(V& v) {
        v("type", type);
        v("displayName", displayName);
        v("characterPrefab", characterPrefab);
        v("sprite", sprite);
        v("spriteBackground", spriteBackground);
        v("slingshotQueueSprite", slingshotQueueSprite);
    }
};

}  // namespace Client
