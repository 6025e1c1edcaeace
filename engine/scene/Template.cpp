/*
 * Builds object trees inside a private dormant scene, from JSON or by copying an existing object,
 * and stamps copies of such trees into other scenes. Both factories and the Instantiate overloads
 * keep one order: build or clone the tree first, then pass its root to
 * SceneRuntime::CompleteConstruction. The overloads funnel into InstantiateTree, which picks the
 * target scene and applies an optional world pose between those two steps.
 */
#include "engine/scene/Template.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/detail/Internal.h"
#include "engine/scene/detail/ObjectBuilder.h"

namespace engine {

namespace {
int CountObjects(const GameObject& go) {
    int n = 1;
    for (const Transform* child : go.transform().children()) n += CountObjects(child->gameObject());
    return n;
}
}  // namespace

Template::Template() = default;

Template::~Template() {
    // Runs before the members are destroyed, so _holder still exists while its tree is torn down.
    // _root is null if building threw before it was assigned.
    if (_root != nullptr) SceneRuntime::DestroyObjectNow(*_root);
}

std::shared_ptr<Template> Template::FromJson(const nlohmann::json& root, LoadContext& ctx) {
    std::shared_ptr<Template> t(new Template());
    t->_path = ctx.file();
    t->_holder = std::make_unique<Scene>("template:" + ctx.file(), SceneKind::Dormant);
    // The caller's setting is kept here and put back after the references are resolved.
    const bool allowed = ctx.allowsReferences();
    ctx.SetAllowsReferences(true);
    detail::BuildState st(ctx, true);
    t->_root = detail::BuildObject(root, *t->_holder, nullptr, st);
    // Waits for the whole tree, so a reference can name an object that appears later in the file.
    detail::ResolveReferences(st);
    ctx.SetAllowsReferences(allowed);
    SceneRuntime::CompleteConstruction({t->_root});
    t->_objectCount = CountObjects(*t->_root);
    return t;
}

std::shared_ptr<Template> Template::FromObject(const GameObject& original) {
    std::shared_ptr<Template> t(new Template());
    t->_holder = std::make_unique<Scene>("template:" + original.name(), SceneKind::Dormant);
    t->_root = detail::CloneTree(original, *t->_holder, nullptr);
    SceneRuntime::CompleteConstruction({t->_root});
    t->_objectCount = CountObjects(*t->_root);
    return t;
}

namespace {

// `position` and `rotation` come as a pair: `rotation` is dereferenced whenever `position` is set.
GameObject* InstantiateTree(const GameObject& source, Transform* parent, const Vector3* position,
                            const Quaternion* rotation) {
    Scene& scene = parent != nullptr ? *parent->gameObject().scene() : SceneManager::ActiveScene();
    GameObject* root = detail::CloneTree(source, scene, parent);
    // Placed before construction completes, so Awake and OnEnable already see the final pose.
    if (position != nullptr) root->transform().SetPositionAndRotation(*position, *rotation);
    SceneRuntime::CompleteConstruction({root});
    return root;
}

}  // namespace

GameObject* Instantiate(const Template& source, Transform* parent) {
    return InstantiateTree(source.root(), parent, nullptr, nullptr);
}
GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return InstantiateTree(source.root(), parent, &position, &rotation);
}
GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return InstantiateTree(original, parent, nullptr, nullptr);
}
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return InstantiateTree(original, parent, &position, &rotation);
}

namespace detail {
void RegisterBuiltinAssetKinds() {
    Assets::RegisterKind<Template>(
        "template", [](const nlohmann::json& j, LoadContext& ctx) { return Template::FromJson(j, ctx); });
}
}  // namespace detail

}  // namespace engine
