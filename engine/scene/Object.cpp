#include "engine/scene/Object.h"

#include <cassert>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"

namespace engine {

namespace {
// Freed slots, reused last freed first so the table stays compact.
std::vector<uint32_t>& FreeSlots() {
    static auto* free = new std::vector<uint32_t>();
    return *free;
}
}  // namespace

Object::Object() {
    auto& slots = detail::ObjectSlots();
    auto& free = FreeSlots();
    if (!free.empty()) {
        _slot = free.back();
        free.pop_back();
    } else {
        _slot = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[_slot].object = this;
    _generation = slots[_slot].generation;
}

Object::~Object() {
    auto& slots = detail::ObjectSlots();
    assert(_slot < slots.size() && slots[_slot].object == this);
    slots[_slot].object = nullptr;
    // Generation 0 is what a never-set Ref carries, so the counter skips it when it wraps.
    if (++slots[_slot].generation == 0) slots[_slot].generation = 1;
    FreeSlots().push_back(_slot);
}

}  // namespace engine
