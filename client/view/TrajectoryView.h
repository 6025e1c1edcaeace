// TrajectoryView: a trajectory preview drawn as dots, one child object per point, all drawn with
// one private copy of sourceMaterial (re-applied to every dot on change), so SetColor recolours the
// whole preview without touching the asset. The aiming
// controls use TrajectoryLine; this is the alternative look a scene may choose. Children are only
// ever added: SetCount keeps surplus dots, which simply stay where they were last placed.
#pragma once

#include <memory>

#include "client/view/LaunchArc.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Template.h"

namespace Client {

class TrajectoryView final : public engine::Behaviour {
public:
    engine::AssetRef<engine::Template> prefab;  // one dot
    engine::AssetRef<engine::Material> sourceMaterial;

    void Awake() override;
    void ApplyMaterial();  // every child's mesh renderer gets the private material
    int GetPositionCount() const;
    void SetCount(int value);
    void SetPosition(int id, const engine::Vector3& position);  // world position of dot `id`
    void SetColor(const engine::Color& color);
    // Dot i sits on `arc` at flight time timing.TimeOf(i).
    void SetPositions(const LaunchArc& arc, const PreviewTiming& timing);
    const engine::Material* material() const { return _material.get(); }

    template <class V>
    void Reflect(V& v) {
        v("prefab", prefab);
        v("sourceMaterial", sourceMaterial);
    }

private:
    std::shared_ptr<engine::Material> _material;
};

}  // namespace Client
