/*
 * Draws a trajectory with child objects and uses the child list itself as the point store, so the
 * point count is the child count. Awake makes the material, SetCount adds dots, and SetPositions
 * then moves the dots that exist. SetCount and SetColor both end in ApplyMaterial, so new dots
 * match the old ones.
 */
#include "client/view/TrajectoryView.h"

#include "client/view/TrajectoryLine.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"

namespace Client {

GS_REGISTER_COMPONENT(TrajectoryView);

void TrajectoryView::Awake() {
    _material = sourceMaterial ? std::make_shared<engine::Material>(*sourceMaterial)
                               : std::make_shared<engine::Material>();
    ApplyMaterial();
}

void TrajectoryView::ApplyMaterial() {
    // Before Awake there is no material yet; Awake applies it to dots added earlier.
    if (!_material) return;
    for (int i = 0; i < transform().childCount(); ++i)
        if (auto* renderer = transform().GetChild(i)->gameObject().GetComponent<engine::MeshRenderer>())
            renderer->SetMaterial(*_material);
}

int TrajectoryView::GetPositionCount() const {
    return transform().childCount();
}

void TrajectoryView::SetCount(int value) {
    // The prefab is needed only to grow: with 5 dots, a value of 8 adds three (i = 5, 6, 7), while
    // 3 adds none.
    if (value > GetPositionCount() && !prefab) {
        engine::Log::Error("TrajectoryView.SetCount: no dot prefab on " + gameObject().name());
        return;
    }
    for (int i = GetPositionCount(); i < value; ++i) {
        engine::GameObject* dot = engine::Instantiate(*prefab, &transform());
        dot->transform().SetRotation(engine::math::Identity());
    }
    ApplyMaterial();
}

void TrajectoryView::SetPosition(int id, const engine::Vector3& position) {
    if (engine::Transform* dot = transform().GetChild(id)) dot->SetPosition(position);
}

void TrajectoryView::SetColor(const engine::Color& color) {
    if (!_material) return;
    _material->color = color;
    ApplyMaterial();
}

void TrajectoryView::SetPositions(const LaunchArc& arc, const PreviewTiming& timing) {
    for (int i = 0; i < GetPositionCount(); ++i) SetPosition(i, arc.At(timing.TimeOf(static_cast<float>(i))));
}

}  // namespace Client
