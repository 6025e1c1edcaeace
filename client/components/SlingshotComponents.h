// The slingshot's records: its state and launch list position, the reload, the pouch update and
// the aiming controls, plus the messages of the shot cycle that the level pipeline removes at
// fixed points.
//
// The shot cycle, by pipeline row: the control scheme (rows 3/4) reacts to SlingshotReloadEvent by
// asking for a load (SlingshotCreateProjectileCmd) and starting the pouch update; loading (row 5)
// fills projectlineTransforms; a release posts SlingshotShotCmd, advances queueId and starts a
// new SlingshotReload; the launch (row 6) throws what is loaded; the pouch update (row 7) keeps
// loaded items on the rubber point; the countdown (row 8) ends the reload with
// SlingshotReloadEvent, which the controls see in the next frame.
//
// Presence of SlingshotReload means "reloading", its absence "charged": a launch is only ever
// allowed without it, so no separate flag can disagree with the timer.
#pragma once

#include <cstdint>
#include <vector>

#include "client/config/PlayerLockItemConfig.h"
#include "client/view/CharacterRagdollWrapper.h"
#include "client/view/SlingshotView.h"
#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Client {

struct SlingshotReloadEvent {};  // the reload has just finished
struct SlingshotCreateProjectileCmd {
    int32_t queueId = 0;  // launch-list entry to load
    void Init(int32_t id) { queueId = id; }
};
struct SlingshotShotCmd {};    // launch what is loaded
struct SlingshotShotEvent {};  // a launch has just happened

// On the slingshot entity, from battle start to battle end.
struct Slingshot {
    engine::Ref<CharacterRagdollWrapper> characterRagdoll;  // cleared on reset and after a unit launch
    // Character template of the unit item now loaded; handed to each launched unit.
    engine::AssetRef<engine::Template> stretchedCharacterViewPrefab;
    bool needInit = true;  // first-frame set-up of the control scheme still to run
    int32_t queueId = 0;   // launch-list index of the item to load next; 0..N-1 after set-up
    PlayerLockItemConfig::Type queueType = PlayerLockItemConfig::Type::Unit;  // type of what is loaded
    engine::Vector3 rabberOffset{0};  // loaded items' offset from the rubber point, in its axes
    std::vector<engine::Ref<CharacterRagdollWrapper>> characters;       // bodies of loaded units
    std::vector<engine::Ref<engine::Transform>> projectlineTransforms;  // every loaded object, in order
    engine::Ref<SlingshotView> view;

    void Init(SlingshotView* slingshotView) { view = slingshotView; }
    static void AutoReset(Slingshot& s) {
        s.characterRagdoll.reset();
        s.stretchedCharacterViewPrefab = {};
        s.needInit = true;
        s.queueId = 0;
        s.queueType = PlayerLockItemConfig::Type::Unit;
        s.rabberOffset = engine::Vector3(0);
        s.characters.clear();
        s.projectlineTransforms.clear();
        s.view.reset();
    }
};

// Reloading; removed (with SlingshotReloadEvent) once the timer goes below 0.
struct SlingshotReload {
    float timer = 0;  // seconds left
    void Init(float duration) { timer = duration; }
};

// Items are loaded and follow the rubber point (tag).
struct SlingshotProjectileUpdate {};

// The camera rig's aim: offsets from the orientation it had when first seen.
struct CameraControll {
    bool isInit = false;                                          // rest orientation recorded
    engine::Vector2 offset{0};                                    // degrees: x pitch, y yaw from rest
    engine::Quaternion defaultRotate = engine::math::Identity();  // rotation at rest
    engine::Vector2 defaultRotate2{0};                            // degrees: Euler x (pitch), y (yaw) at rest
    bool isLock = true;                                           // ignore pointer movement

    static void AutoReset(CameraControll& c) {
        c.isInit = false;
        c.offset = engine::Vector2(0);
        c.defaultRotate = engine::math::Identity();
        c.defaultRotate2 = engine::Vector2(0);
        c.isLock = true;
    }
};

enum class SlingshotControllState : int32_t { Idle = 0, Stretched = 1 };

// Control scheme A: press stretches, dragging aims, a release after the minimum stretch launches.
struct SlingshotControllA {
    SlingshotControllState state = SlingshotControllState::Idle;
    int32_t subState = 0;       // unused
    float stateTime = 0;        // seconds in the current state
    bool needStateInit = true;  // entry actions of `state` still to run

    void SetState(SlingshotControllState s) {
        state = s;
        needStateInit = true;
        stateTime = 0;
    }
    static void AutoReset(SlingshotControllA& c) { c = SlingshotControllA{}; }
};

// Control scheme B: stretched and aimed whenever charged, lifting the finger launches.
struct SlingshotControllB {
    SlingshotControllState state = SlingshotControllState::Idle;
    int32_t subState = 0;  // unused
    float stateTime = 0;   // seconds since the entity was made: never reset, so only the first Idle lasts
    bool needStateInit = true;

    void SetState(SlingshotControllState s) {
        state = s;
        needStateInit = true;
    }
    static void AutoReset(SlingshotControllB& c) { c = SlingshotControllB{}; }
};

}  // namespace Client
