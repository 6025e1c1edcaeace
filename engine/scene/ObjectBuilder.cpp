/*
 * Builds object trees from JSON entries and copies existing trees, which is also how an entry's
 * "template" is expanded. BuildObject creates or clones an object, fills it from its entry and
 * recurses into the children, while BuildState gathers ids, pending references, nesting depth and
 * the error count. ResolveReferences must run after the building, since a field may name an id
 * declared further on. In strict mode the first error is thrown to the caller; otherwise the
 * failing object is logged and dropped and its siblings still load.
 */
#include "engine/scene/detail/ObjectBuilder.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/Template.h"

namespace engine::detail {

namespace {

// Keys that LoadComponent reads itself. They are passed to the type's field loader, which would
// otherwise meet them among the component's own fields.
const std::vector<std::string_view> kComponentReserved{"type", "id", "enabled"};
// Every key an object entry may have. A new key needs an entry here, code that reads it, and a
// place in the message in FillObject.
constexpr std::string_view kObjectKeys[] = {"name",      "id",         "layer",    "tag",     "active",
                                            "transform", "components", "children", "template"};

// Records an optional id for ResolveReferences. The map finds the object, while idOrder keeps the
// order of declaration so that BuildObject can take back the ids of a failed object. Ids inside a
// nested template never come through here, so they neither clash with this file's ids nor can be
// referenced from it.
void RegisterId(BuildState& st, const nlohmann::json& entry, Object* object) {
    auto it = entry.find("id");
    if (it == entry.end()) return;
    LoadContext::Scope scope(st.ctx, "id");
    if (!it->is_string() || it->get<std::string>().empty()) st.ctx.Fail("expected a non-empty string id");
    const std::string id = it->get<std::string>();
    if (st.ids.count(id) != 0) st.ctx.Fail("the id \"" + id + "\" is used twice in this file");
    st.ids.emplace(id, object);
    st.idOrder.push_back(id);
}

// Only the fields present are set. On an object cloned from a template, a missing "scale"
// therefore keeps the template's scale.
void LoadTransform(Transform& t, const nlohmann::json& j, LoadContext& ctx) {
    LoadContext::Scope scope(ctx, "transform");
    if (!j.is_object()) ctx.Fail(std::string("expected an object, got ") + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope field(ctx, it.key());
        if (it.key() == "position") {
            Vector3 p;
            FieldTraits<Vector3>::Load(p, *it, ctx);
            t.SetLocalPosition(p);
        } else if (it.key() == "rotation") {
            Quaternion q;
            FieldTraits<Quaternion>::Load(q, *it, ctx);
            t.SetLocalRotation(q);
        } else if (it.key() == "scale") {
            Vector3 s;
            FieldTraits<Vector3>::Load(s, *it, ctx);
            t.SetLocalScale(s);
        } else {
            ctx.Fail("no transform field of this name (fields: position, rotation, scale)");
        }
    }
}

void LoadComponent(GameObject& go, const nlohmann::json& j, BuildState& st) {
    LoadContext& ctx = st.ctx;
    if (!j.is_object()) ctx.Fail(std::string("expected a component object, got ") + JsonTypeName(j));
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string()) {
        LoadContext::Scope scope(ctx, "type");
        ctx.Fail("expected the component's type name (a string)");
    }
    const std::string typeName = typeIt->get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (info == nullptr || !info->isComponent) {
        LoadContext::Scope scope(ctx, "type");
        if (typeName == "Transform") ctx.Fail("the Transform is set with the object's \"transform\" entry");
        ctx.Fail("unknown component type \"" + typeName + "\"");
    }
    // Always adds a new component, even when the object came from a template that already has one
    // of this type; the entry does not modify the cloned one.
    Component* c = info->add(go);
    if (c == nullptr) ctx.Fail("could not add a component of type \"" + typeName + "\"");
    RegisterId(st, j, c);
    if (auto en = j.find("enabled"); en != j.end()) {
        LoadContext::Scope scope(ctx, "enabled");
        // The cast tells whether the component has an enabled flag at all; other components reject
        // the key.
        auto* b = dynamic_cast<Behaviour*>(c);
        if (b == nullptr) ctx.Fail("\"enabled\" applies to behaviours only");
        if (!en->is_boolean()) ctx.Fail(std::string("expected true or false, got ") + JsonTypeName(*en));
        SceneRuntime::SetEnabledSilently(*b, en->get<bool>());
    }
    info->load(info->fromComponent(c), j, ctx, &kComponentReserved);
}

// Applies an entry to an object that is either fresh or cloned from a template, so each key acts
// as an override and a missing key leaves the value alone. All keys are checked before anything is
// applied, so a misspelt one fails at once.
void FillObject(GameObject& go, const nlohmann::json& entry, Scene& scene, BuildState& st) {
    LoadContext& ctx = st.ctx;
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), it.key()) == std::end(kObjectKeys)) {
            LoadContext::Scope scope(ctx, it.key());
            ctx.Fail(
                "no object field of this name (fields: name, id, layer, tag, active, transform, components, "
                "children, template)");
        }
    RegisterId(st, entry, &go);
    if (auto it = entry.find("name"); it != entry.end()) {
        LoadContext::Scope scope(ctx, "name");
        if (!it->is_string()) ctx.Fail(std::string("expected a string, got ") + JsonTypeName(*it));
        go.SetName(it->get<std::string>());
    }
    if (auto it = entry.find("layer"); it != entry.end()) {
        LoadContext::Scope scope(ctx, "layer");
        // The range is tested on 64 bits before the value is narrowed to int; 4294967296 would
        // otherwise wrap to 0 and pass. A number written as 3.0 is a float in JSON and is refused.
        if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31)
            ctx.Fail("expected a layer number 0..31");
        go.SetLayer(it->get<int>());
    }
    if (auto it = entry.find("tag"); it != entry.end()) {
        LoadContext::Scope scope(ctx, "tag");
        if (!it->is_string()) ctx.Fail(std::string("expected a string, got ") + JsonTypeName(*it));
        go.SetTag(it->get<std::string>());
    }
    if (auto it = entry.find("active"); it != entry.end()) {
        LoadContext::Scope scope(ctx, "active");
        if (!it->is_boolean()) ctx.Fail(std::string("expected true or false, got ") + JsonTypeName(*it));
        go.SetActive(it->get<bool>());
    }
    if (auto it = entry.find("transform"); it != entry.end()) LoadTransform(go.transform(), *it, ctx);
    if (auto it = entry.find("components"); it != entry.end()) {
        LoadContext::Scope scope(ctx, "components");
        if (!it->is_array()) ctx.Fail(std::string("expected an array, got ") + JsonTypeName(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            LoadContext::Scope index(ctx, i);
            LoadComponent(go, (*it)[i], st);
        }
    }
    if (auto it = entry.find("children"); it != entry.end()) {
        LoadContext::Scope scope(ctx, "children");
        if (!it->is_array()) ctx.Fail(std::string("expected an array, got ") + JsonTypeName(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            LoadContext::Scope index(ctx, i);
            // The result is not needed: the child is already attached to its parent, or, when not
            // strict, has been logged and removed. Children of a cloned template stay, and these
            // are added to them.
            BuildObject((*it)[i], scene, &go.transform(), st);
        }
    }
}

}  // namespace

GameObject* BuildObject(const nlohmann::json& entry, Scene& scene, Transform* parent, BuildState& st) {
    LoadContext& ctx = st.ctx;
    // The sizes on entry mark where this object's references and ids begin, so a failure can cut
    // both lists back to this point.
    const size_t pendingMark = ctx.pendingReferences().size();
    const size_t idMark = st.idOrder.size();
    GameObject* go = nullptr;
    // Restores the depth on return and on exceptions alike; otherwise one failed entry would make
    // its later siblings count as nested deeper.
    struct Level {
        int& depth;
        explicit Level(int& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(st.depth);
    try {
        if (st.depth > kMaxObjectDepth)
            ctx.Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (!entry.is_object()) ctx.Fail(std::string("expected an object entry, got ") + JsonTypeName(entry));
        if (auto it = entry.find("template"); it != entry.end()) {
            LoadContext::Scope scope(ctx, "template");
            if (!it->is_string()) ctx.Fail(std::string("expected a template path, got ") + JsonTypeName(*it));
            std::shared_ptr<const Template> nested;
            try {
                nested = Assets::Load<Template>(it->get<std::string>());
            } catch (const AssetError& e) {
                // Reports the failure again at this entry's "template" key, so the message points
                // to the file that asked for the template as well as to the cause.
                ctx.Fail("a loadable template at \"" + it->get<std::string>() + "\" (" + e.what() + ")");
            }
            // The clone arrives with its fields copied and its references already pointing into
            // the copy; FillObject then lays this entry's own keys over it.
            go = CloneTree(nested->root(), scene, parent);
        } else {
            go = SceneRuntime::NewObject("GameObject", scene, parent, true);
        }
        FillObject(*go, entry, scene, st);
        return go;
    } catch (const AssetError& e) {
        if (st.strict) {
            // The half-built object is removed before the error travels on. Each enclosing
            // BuildObject catches it in turn and removes its own object, up to the outermost one.
            if (go != nullptr) SceneRuntime::DestroyObjectNow(*go);
            throw;
        }
        Log::Error(e.what());
        ++st.errors;
        // Forget what the failed object declared: its ids and the references from its fields.
        for (size_t i = idMark; i < st.idOrder.size(); ++i) st.ids.erase(st.idOrder[i]);
        // With a mark of 3 and two ids declared since, entries 3 and 4 leave the map and the list
        // returns to length 3. Kept ids would lead to destroyed objects, and kept references would
        // be bound into their fields. A reference from elsewhere to a dropped id is reported later
        // by ResolveReferences.
        st.idOrder.resize(idMark);
        ctx.pendingReferences().resize(pendingMark);
        if (go != nullptr) SceneRuntime::DestroyObjectNow(*go);
        return nullptr;
    }
}

// Binds each recorded reference to the object with its id. An unknown id and a target of the wrong
// type are both errors; when not strict they are counted and the remaining references are still
// tried.
void ResolveReferences(BuildState& st) {
    for (auto& ref : st.ctx.pendingReferences()) {
        std::string problem;
        auto it = st.ids.find(ref.id);
        if (it == st.ids.end())
            problem = "no object or component has the id \"" + ref.id + "\"";
        else if (!ref.bind(it->second))
            problem = "expected " + ref.expected + ", but \"" + ref.id + "\" is not one";
        if (problem.empty()) continue;
        AssetError error(st.ctx.file(), ref.pointer, problem);
        if (st.strict) throw error;
        Log::Error(error.what());
        ++st.errors;
    }
    st.ctx.pendingReferences().clear();
}

namespace {

// A source component and its new counterpart, kept until the whole tree exists and the fields can
// be copied.
struct ClonePair {
    const TypeInfo* info;
    const Component* source;
    Component* copy;
};

// First pass of a clone: creates the objects and components, parents before children, and records
// which copy stands for which source. Component fields are not copied yet, since they may refer to
// nodes not created so far.
GameObject* CloneNode(const GameObject& src, Scene& scene, Transform* parent, CopyContext& map,
                      std::vector<ClonePair>& pairs) {
    GameObject* go = SceneRuntime::NewObject(src.name(), scene, parent, true);
    go->SetTag(src.tag());
    go->SetLayer(src.layer());
    if (!src.activeSelf()) go->SetActive(false);
    Transform& t = go->transform();
    const Transform& st = src.transform();
    t.SetLocalPosition(st.localPosition());
    t.SetLocalRotation(st.localRotation());
    t.SetLocalScale(st.localScale());
    // The object and its Transform are mapped separately because a reference may target either
    // one.
    map.Map(&src, go);
    map.Map(&st, &t);
    for (Component* c : src.components()) {
        // NewObject has already made the Transform, and its values were copied above.
        if (c == &st) continue;
        const TypeInfo* info = TypeRegistry::Of(*c);
        if (info == nullptr) {
            Log::Error("Instantiate: a component of an unregistered type is not copied", src.name());
            continue;
        }
        Component* copy = info->add(*go);
        // The copy was made by the source's own TypeInfo, so testing the source is enough and the
        // copy can be cast statically.
        if (auto* b = dynamic_cast<const Behaviour*>(c))
            SceneRuntime::SetEnabledSilently(*static_cast<Behaviour*>(copy), b->enabled());
        map.Map(c, copy);
        pairs.push_back({info, c, copy});
    }
    for (Transform* child : st.children()) CloneNode(child->gameObject(), scene, &t, map, pairs);
    return go;
}

}  // namespace

GameObject* CloneTree(const GameObject& source, Scene& scene, Transform* parent) {
    CopyContext map;
    map.Reserve(32);
    std::vector<ClonePair> pairs;
    pairs.reserve(32);
    GameObject* root = CloneNode(source, scene, parent, map, pairs);
    // Second pass: every source now has its copy in the map, so a field of the first child that
    // refers to the last child can be redirected to the new one. A field copied during the first
    // pass could not find it.
    for (const ClonePair& p : pairs)
        p.info->copy(p.info->fromComponent(p.copy), p.info->fromComponent(const_cast<Component*>(p.source)),
                     map);
    SceneRuntime::OnHierarchyActiveChanged(*root);  // flags only: the copy is still constructing
    return root;
}

}  // namespace engine::detail
