// SlingshotView: the slingshot in the level scene and its authored tuning. The systems read it;
// it runs no logic of its own. The scene makes it a child of the camera rig, so turning the
// camera turns the slingshot, its rubber point and the launch direction (its forward axis).
#pragma once

#include <cstdint>

#include "client/config/CharacterProjectileConfig.h"
#include "client/view/TrajectoryLine.h"
#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Client {

class SlingshotView final : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> animatorr;  // the model's animator; bool "isStretched"
    float throwForce = 10;                    // launch speed, m/s
    float cooldownDuration = 2;               // reload, seconds
    float arrowScatter = 10;                  // degrees, bound of each arrow's deviation in a volley
    float stretchedStateDurationMin = 1;      // seconds stretched before a release launches (scheme A)
    CharacterProjectileConfig arrowConfig;
    CharacterProjectileConfig stoneConfig;
    engine::Vector3 characterrRabberOffset{0};   // pouch offset of loaded units, rubber point axes
    engine::Ref<engine::Transform> rabberPoint;  // where loaded items sit and launches start
    engine::Ref<TrajectoryLine> trajectoryView;
    int32_t trajectotyMarkerGroundMask = 0;  // layers the landing marker lands on
    engine::Ref<engine::Transform> trajectoryMarker;

    template <class V>
    void Reflect(V& v) {
        v("animatorr", animatorr);
        v("throwForce", throwForce);
        v("cooldownDuration", cooldownDuration);
        v("arrowScatter", arrowScatter);
        v("stretchedStateDurationMin", stretchedStateDurationMin);
        v("arrowConfig", arrowConfig);
        v("stoneConfig", stoneConfig);
        v("characterrRabberOffset", characterrRabberOffset);
        v("rabberPoint", rabberPoint);
        v("trajectoryView", trajectoryView);
        v("trajectotyMarkerGroundMask", trajectotyMarkerGroundMask);
        v("trajectoryMarker", trajectoryMarker);
    }
};

}  // namespace Client
