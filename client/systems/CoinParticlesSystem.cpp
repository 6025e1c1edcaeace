/*
 * Pays rewards out as icons flying over the canvas, and plays the reverse flight for coins leaving
 * the counter. A command entity is consumed and replaced by one coin entity per icon. At the end
 * of its flight a coin entity is replaced by a landing event, or by nothing when the coins were
 * spent. The steps share no state but these records, so the order in Run decides which frame sees
 * what.
 */
#include "client/systems/CoinParticlesSystem.h"

#include <algorithm>
#include <string>

#include "client/services/GameSound.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/CanvasLayout.h"

namespace Client {

void CoinParticlesSystem::Run() {
    ClearLandings();
    CoinPartilcesView* view = _sceneData->coinPartilcesView.get();
    // Without the view, commands and flying coins are left in the world, so the error repeats on
    // each frame while some are waiting. Old landings are already cleared by then, so they are not
    // counted twice.
    if (view == nullptr) {
        if (_addFilter->Count() > 0 || _moveFilter->Count() > 0)
            engine::Log::Error(
                "CoinParticlesSystem: SceneData.coinPartilcesView is not set; coins are not paid");
        return;
    }
    MoveCoins(*view);
    Spawn(*view);
}

void CoinParticlesSystem::ClearLandings() {
    _world->RemoveAll<CoinMoverFinishEvent>();
}

void CoinParticlesSystem::MoveCoins(const CoinPartilcesView& view) {
    const float dt = engine::Time::SmoothDeltaTime();
    for (auto e : *_moveFilter) {
        CoinMoveComponent& coin = _moveFilter->Get1(e);
        coin.time += dt;
        // The clock is negative while an icon waits for its staggered start. The clamp keeps the
        // icon between start and target whatever the curve returns for such times.
        const float t = std::clamp(view.moveCurve.Evaluate(coin.time), 0.0f, 1.0f);
        const engine::Vector2 p = coin.startPosition + (coin.targetPosition - coin.startPosition) * t;
        engine::Transform* icon = coin.transform.get();
        // A missing icon only stops the drawing: the clock runs on and the share still lands.
        if (icon != nullptr) icon->SetLocalPosition(engine::Vector3(p.x, p.y, 0));
        if (coin.time >= kFlightDuration) {
            if (icon != nullptr) engine::Destroy(&icon->gameObject());
            // Icons that left the counter carry an amount of 0, so they end without a sound or a
            // landing event.
            if (coin.spent) {
                _world->DestroyEntity(e);
                continue;
            }
            GameSound::Play(Sfx::Coin);
            CoinMoverFinishEvent& landed = _world->Get<CoinMoverFinishEvent>(_world->NewEntity());
            landed.amount = coin.amount;
            landed.id = coin.id;
            // The coin entity goes last because the landing copies its amount and id from the
            // record.
            _world->DestroyEntity(e);
        }
    }
}

engine::Vector2 CoinParticlesSystem::StartPoint(const CoinPartilcesView& view,
                                                const CoinsAddOfWorldCmd& cmd) const {
    // A position already on the canvas needs no conversion; only its z is dropped.
    if (cmd.space != CoinsAddOfWorldCmd::Space::World) return {cmd.position.x, cmd.position.y};
    const engine::Camera* main = view.mainCamera.get();
    const engine::Camera* ui = view.uiCamera.get();
    if (main == nullptr || ui == nullptr) {
        engine::Log::Error(
            "CoinParticlesSystem: a scene reward needs CoinPartilcesView.mainCamera and uiCamera; "
            "the coins start at the point itself");
        return {cmd.position.x, cmd.position.y};
    }
    // The depth from the main camera becomes the distance in front of the UI camera.
    const engine::Vector3 onCanvas = ui->ScreenToWorldPoint(main->WorldToScreenPoint(cmd.position));
    return {onCanvas.x, onCanvas.y};
}

void CoinParticlesSystem::Spawn(const CoinPartilcesView& view) {
    for (auto e : *_addFilter) {
        // Taken by value, since the entity holding the command is destroyed on the next line and
        // the fields are needed until the last icon is made. A command with an unusable kind is
        // therefore reported once and not retried.
        const CoinsAddOfWorldCmd cmd = _addFilter->Get1(e);
        _world->DestroyEntity(e);
        const auto kind = static_cast<size_t>(cmd.id);
        const engine::Transform* prefab =
            cmd.id >= 0 && kind < view.prefabs.size() ? view.prefabs[kind].get() : nullptr;
        const engine::Transform* target =
            cmd.id >= 0 && kind < view.targetPositions.size() ? view.targetPositions[kind].get() : nullptr;
        if (prefab == nullptr || target == nullptr) {
            engine::Log::Error("CoinParticlesSystem: coin kind " + std::to_string(cmd.id) +
                               " has no icon template or target in CoinPartilcesView; " +
                               std::to_string(cmd.amount) + " coins are not paid");
            continue;
        }
        // Read once: a moving target is not followed. A widget target (the coin counter's icon)
        // is taken where the canvas lays it out.
        const engine::Vector3 counter = engine::CanvasPosition(*target);
        engine::Vector2 start = StartPoint(view, cmd);
        engine::Vector3 targetWorld = counter;
        // For spent coins the two ends swap. The scatter below is applied to the start, so these
        // icons spread around the counter and meet at the command's point.
        if (cmd.fromCounter) {
            targetWorld = engine::Vector3(start.x, start.y, 0);
            start = {counter.x, counter.y};
        }
        // Ten coins over 3 icons give a share of 3 and a first icon of 3 + 1 = 4. Two coins over 5
        // icons give a share of 0, so the first icon carries both. A count of 0 still makes one
        // icon, which keeps the division valid.
        const int32_t n = std::max(cmd.countCoins, 1);
        const int32_t share = cmd.amount / n;
        const int32_t first = std::max(0, share + (cmd.amount - n * share));
        for (int32_t i = 0; i < n; ++i) {
            const int coinEntity = _world->NewEntity();
            CoinMoveComponent& coin = _world->Get<CoinMoveComponent>(coinEntity);
            coin.targetPosition = {targetWorld.x, targetWorld.y};
            coin.startPosition = start + kScatterRadius * engine::Random::InsideUnitCircle();
            engine::GameObject* icon =
                engine::Instantiate(prefab->gameObject(), engine::Vector3(coin.startPosition, 0),
                                    _instantiateRotation, view.parent.get());
            icon->SetActive(true);  // the template may be kept hidden in the scene
            coin.transform = &icon->transform();
            // The fifth icon (i = 4) starts at -0.1 and so lands 0.1 seconds of clock after the
            // first.
            coin.time = -kStagger * static_cast<float>(i);
            coin.amount = cmd.fromCounter ? 0 : i == 0 ? first : share;
            coin.id = cmd.id;
            coin.spent = cmd.fromCounter;
        }
    }
}

}  // namespace Client
