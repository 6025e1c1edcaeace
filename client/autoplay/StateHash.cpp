/*
 * Folds the save data and the level's world into one running FNV-1a value. The save part comes
 * first and needs no level; the game state, characters and door follow only when a GameStartup
 * with a world exists. Values go in one after another, so changing their order, width or
 * placeholders changes the hash of an identical state.
 */
#include "client/autoplay/StateHash.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "client/components/AiComponents.h"
#include "client/components/CharacterComponents.h"
#include "client/components/GameComponents.h"
#include "client/components/ProjectileComponents.h"
#include "client/services/SaveService.h"
#include "client/view/CharacterView.h"
#include "client/view/GameStartup.h"
#include "engine/core/Fnv1a.h"
#include "engine/ecs/Filter.h"
#include "engine/scene/GameObject.h"
#include "shared/Nrbf.h"
#include "shared/Service.h"

namespace Client {

namespace {

// Each integer goes in as eight bytes, whatever its original type. Floats keep their exact bits,
// so 0.0 and -0.0 hash differently.
struct Fnv : engine::Fnv1a {
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    void Float(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Int(bits);
    }
    void Vec(const engine::Vector3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
};

}  // namespace

uint64_t StateHash::Compute() {
    Fnv f;
    if (Vortell::Service<SaveService>::IsRegistered()) {
        const SaveService* save = Vortell::Service<SaveService>::Get();
        // A missing part adds -1 instead of being skipped, so the values after it keep their
        // place.
        f.Int(save->moneyService ? save->moneyService->amount() : -1);
        f.Int(save->levelSaves ? save->levelSaves->level : -1);
        const std::vector<uint8_t> bytes = Vortell::Nrbf::Write(save->ToNrbf());
        // The length goes in before the bytes, which marks where this variable-sized block ends.
        f.Int(static_cast<int64_t>(bytes.size()));
        f.Bytes(bytes.data(), bytes.size());
    } else {
        f.Int(-2);
    }
    const GameStartup* startup = engine::FindObjectOfType<GameStartup>();
    engine::ecs::World* world = startup != nullptr ? startup->world() : nullptr;
    if (world == nullptr) return f.value;
    for (auto item : world->GetFilter<engine::ecs::Filter<engine::ecs::Inc<Game>>>()) {
        const Game& g = world->Get<Game>(item.entity);
        f.Int(static_cast<int>(g.state));
        f.Int(g.subState);
    }
    // Characters are hashed in the filter's order together with their entity ids, so the same
    // units under other ids or in another order give a different hash.
    for (auto item : world->GetFilter<engine::ecs::Filter<engine::ecs::Inc<Character>>>()) {
        const int e = item.entity;
        const Character& c = world->Get<Character>(e);
        f.Int(e);
        f.Int(c.teamId);
        if (const CharacterView* view = c.view.get())
            f.Vec(view->transform().position());
        else
            f.Int(-1);
        if (world->Has<Health>(e)) {
            f.Int(world->Get<Health>(e).cur);
            f.Int(world->Get<Health>(e).max);
        } else {
            f.Int(-1);
        }
        f.Int(world->Has<AiAttack>(e) ? static_cast<int>(world->Get<AiAttack>(e).state) : -1);
        f.Int(world->Has<CharacterOfSlingshot>(e) ? 1 : 0);
    }
    // startup cannot be null here, because a null one gives a null world and has already returned.
    if (const GameService* service = startup->gameService()) {
        int door = -1;
        // Unpack yields the entity index only if the stored reference still resolves in this
        // world; otherwise no door value is added.
        if (service->doorTarget.entity.Unpack(*world, door) && world->Has<Health>(door))
            f.Int(world->Get<Health>(door).cur);
        f.Int(static_cast<int64_t>(service->teamATransforms.size()));
        f.Int(static_cast<int64_t>(service->teamBTransforms.size()));
    }
    return f.value;
}

std::string StateHash::Hex(uint64_t hash) {
    // Sixteen digits and the terminating zero. Padding keeps the length fixed: 255 becomes
    // "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace Client
