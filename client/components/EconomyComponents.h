// Component records of the economy: coin rewards that fly to the coin counter before they are
// credited, the upgrade popup and the affordability colouring of buttons.
//
// A reward enters only through EcsWorldExtension::AddCoinsParticle; the coins are credited when
// their icons land (CoinCollectSystem). Shares still in flight when the level's world ends, and
// rewards not yet turned into icons, are credited then (CoinCollectSystem::CreditInFlight), so no
// paid-out coin is lost.
#pragma once

#include <cstdint>
#include <vector>

#include "client/view/UiButtonStyle.h"
#include "client/view/UiUpgradePopupView.h"
#include "engine/core/Math.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Client {

// A request to pay out a reward as flying coins; on an entity of its own.
struct CoinsAddOfWorldCmd {
    enum class Space : int32_t {
        CameraCanvas = 0,  // position is already a point of the UI canvas
        World = 1,         // position is a scene point, projected onto the canvas
    };
    Space space = Space::World;
    engine::Vector3 position{0, 0, 0};  // where the coins appear, world coordinates
    int32_t amount = 0;                 // coins to credit in total
    int32_t countCoins = 0;             // icons to spawn (at least one is spawned)
    int32_t id = 0;                     // coin kind: index of icon template and flight target
    // A spending: the icons fly the other way, from the kind's counter to `position`, and carry
    // nothing (amount must stay 0: they neither credit on landing nor when the world ends).
    bool fromCounter = false;

    static void AutoReset(CoinsAddOfWorldCmd& c) { c = CoinsAddOfWorldCmd{}; }
};

// One flying coin icon.
struct CoinMoveComponent {
    engine::Vector2 targetPosition{0, 0};
    engine::Ref<engine::Transform> transform;  // the icon's scene object
    int32_t amount = 0;                        // this icon's share of the reward
    float time = 0;                            // flight clock, seconds; starts at or below 0 (staggered)
    engine::Vector2 startPosition{0, 0};
    int32_t id = 0;      // coin kind, copied from the command
    bool spent = false;  // flies off the counter: lands silently, with no landing event
};

// An icon has landed; on an entity of its own for one frame (CoinParticlesSystem removes it).
struct CoinMoverFinishEvent {
    int32_t amount = 0;
    int32_t id = 0;
};

// The upgrade popup, on the entity the lobby set-up creates.
struct UiUpgradePopup {
    bool isInit = false;                             // view bound and button entities created
    bool waitRvFinish = false;                       // a rewarded video for an upgrade is running
    int32_t waitRvId = 0;                            // upgrade id that running video pays for
    int32_t rewardedButtonId = -1;                   // button offering the video, -1 for none
    std::vector<engine::ecs::EntityHandle> buttons;  // one UiButton entity per button style
    engine::Ref<UpgradePopup> view;

    static void AutoReset(UiUpgradePopup& p) {
        p.isInit = false;
        p.waitRvFinish = false;
        p.waitRvId = 0;
        p.rewardedButtonId = -1;
        p.buttons.clear();  // keeps its buffer for the next popup
        p.view = nullptr;
    }
};

// A button drawn normally when the balance reaches `money`, grey otherwise.
struct UiButton {
    engine::Ref<UIButtonStyle> view;
    int32_t money = 0;     // balance needed to look enabled
    bool state = false;    // currently shown as affordable
    bool needInit = true;  // colour not applied yet

    void Init(UIButtonStyle* style, int32_t neededMoney) {
        view = style;
        money = neededMoney;
    }
    static void AutoReset(UiButton& b) {
        b.view = nullptr;
        b.money = 0;
        b.state = false;
        b.needInit = true;
    }
};

// Closes a UI popup: its system hides the view and destroys the popup's entity (tag).
struct Diactivate {};

struct EcsWorldExtension {
    static constexpr int32_t kCoinsPerReward = 8;  // icons of one reward

    // Pays `amount` coins out as a swarm of kCoinsPerReward icons appearing at `position`.
    static void AddCoinsParticle(engine::ecs::World& world, int32_t amount, const engine::Vector3& position,
                                 CoinsAddOfWorldCmd::Space space) {
        CoinsAddOfWorldCmd& cmd = world.Get<CoinsAddOfWorldCmd>(world.NewEntity());
        cmd.space = space;
        cmd.amount = amount;
        cmd.position = position;
        cmd.countCoins = kCoinsPerReward;
    }
};

}  // namespace Client
