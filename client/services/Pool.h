// Object pools. Short-lived scene objects (stones, arrows, ragdoll bodies, trails, effects) are
// taken from a pool and handed back instead of being created and destroyed per use.
//
// - A Pool holds one PoolContainer per template. A container lives on a holder object that is
//   inactive and survives scene loads; its children are the idle instances, in the order they
//   were handed back, so reuse is last in, first out.
// - Taking detaches the holder's last child (which makes it active again, so its behaviours get
//   OnEnable) or, with none idle, copies the template and marks the copy with a PoolObject.
//   Nothing is reset: the taker places what it takes.
// - Handing back re-parents the instance under the container recorded in its marker, whichever
//   pool it is handed to. An object without a marker is logged ("Invalid Object for pool") and
//   destroyed.
// - Pools never shrink and never destroy what they created. At a scene change every instance still
//   out is handed back (RecallAll), so nothing of one level is seen or simulated in the next.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "client/services/PoolContainer.h"

namespace engine {
class GameObject;
class Template;
}  // namespace engine

namespace Client {

class Pool {
public:
    Pool();

    // The container for `prefab`, created on first use.
    PoolContainer& GetPoolContainer(const engine::Template& prefab);
    // An idle instance of `prefab` or a new copy; never null.
    engine::GameObject* Instantiate(const engine::Template& prefab);
    // Hands `instance` back to the container that created it.
    void Destroy(engine::GameObject& instance);
    // Hands back every instance still out, of every template, containers in the order they were
    // first used; returns how many.
    int RecallAll();

private:
    // Containers in order of first use: handing back re-parents instances and takes their bodies
    // out of the physics world, so the order must not depend on where templates sit in memory
    // (as a hash map's order does). Keys compare by template identity; containers live on
    // persistent holder objects and are held weakly in case a test unloads everything.
    std::vector<std::pair<const engine::Template*, engine::Ref<PoolContainer>>> _pools;
    std::unordered_map<const engine::Template*, size_t> _index;  // template -> position in _pools
};

}  // namespace Client
