// Building object trees from JSON entries and copying trees: shared by templates and scenes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Assets.h"

namespace engine {
class GameObject;
class Object;
class Scene;
class Transform;
}  // namespace engine

namespace engine::detail {

struct BuildState {
    explicit BuildState(LoadContext& c, bool strictMode) : ctx(c), strict(strictMode) {}
    LoadContext& ctx;
    // Strict (templates): the first error throws. Otherwise (scenes) an object with an error is
    // logged, left out with its subtree, and counted; the rest of the file still loads.
    bool strict;
    std::unordered_map<std::string, Object*> ids;
    std::vector<std::string> idOrder;
    int errors = 0;
    int depth = 0;  // of the entry being built: children are built recursively
};

// Object entries nested deeper than this are an error: real trees (a skeleton under a character)
// are a few dozen levels, and the bound keeps a hostile file from exhausting the stack.
inline constexpr int kMaxObjectDepth = 128;

// Builds one entry (and its subtree) at the root of `scene` or under `parent`. The objects stay
// "constructing" (no hooks) until SceneRuntime::CompleteConstruction. Null when the entry failed
// in non-strict mode.
GameObject* BuildObject(const nlohmann::json& entry, Scene& scene, Transform* parent, BuildState& st);
// Binds the references by id collected while building.
void ResolveReferences(BuildState& st);
// Copies `source` and its subtree (constructing) with references inside the tree remapped.
GameObject* CloneTree(const GameObject& source, Scene& scene, Transform* parent);

}  // namespace engine::detail
