// SceneData: the per-level record of scene objects and tuning, set in each level scene and
// injected into the level pipeline. References point at objects of the same scene.
#pragma once

#include <cstdint>
#include <vector>

#include "client/view/CoinPartilcesView.h"
#include "client/view/EnemyWavePoint.h"
#include "client/view/SlingshotView.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Client {

struct CameraConfig {
    float sensitivity = 3;
    float smoothModifier = 4;
    float maxAngleHorizontal = 60;  // degrees
    float maxAngleVertical = 60;    // degrees
    template <class V>
    void Reflect(V& v) {
        v("sensitivity", sensitivity, engine::Range(0, 100));
        v("smoothModifier", smoothModifier, engine::Range(0, 1000));
        v("maxAngleHorizontal", maxAngleHorizontal, engine::Range(0, 180));  // degrees
        v("maxAngleVertical", maxAngleVertical, engine::Range(0, 180));      // degrees
    }
};

class SceneData : public engine::Behaviour {
public:
    // The objects below are held as game objects; the views that own their behaviour (slingshot,
    // wave points, coin flight, effects) are looked up on them by the systems that drive them.
    engine::Ref<engine::Transform> cameraTransform;  // the rig turned by the aiming controls
    engine::Ref<SlingshotView> slingshotView;
    engine::Ref<EnemyWavePoint> enemyWavePoint;  // may be empty
    std::vector<engine::Ref<EnemyWavePoint>> enemyWavePoints;
    engine::Ref<CoinPartilcesView> coinPartilcesView;
    engine::Ref<engine::GameObject> stoneFx;
    engine::Ref<engine::GameObject> arrowHitFx;
    engine::Ref<engine::GameObject> characterBlowFx;
    engine::Ref<engine::GameObject> slingshotCreateProjectileFx;
    engine::AssetRef<engine::Template> projectileTrailPrefab;
    engine::Ref<engine::Transform> door;
    int32_t doorHealth = 100;
    CameraConfig cameraConfig;

    template <class V>
    void Reflect(V& v) {
        v("cameraTransform", cameraTransform);
        v("slingshotView", slingshotView);
        v("enemyWavePoint", enemyWavePoint);
        v("enemyWavePoints", enemyWavePoints);
        v("coinPartilcesView", coinPartilcesView);
        v("stoneFx", stoneFx);
        v("arrowHitFx", arrowHitFx);
        v("characterBlowFx", characterBlowFx);
        v("slingshotCreateProjectileFx", slingshotCreateProjectileFx);
        v("projectileTrailPrefab", projectileTrailPrefab);
        v("door", door);
        v("doorHealth", doorHealth, engine::Range(1, 1000000));
        v("cameraConfig", cameraConfig);
    }
};

}  // namespace Client
