// UIButtonStyle: how a button looks when it is affordable (each graphic's own material) or not
// (every graphic drawn with the greyscale material). With autoFind the graphics are collected from
// the object and its active children when the object wakes, so the editor needs no list.
#pragma once

#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"

namespace Client {

class UIButtonStyle final : public engine::Behaviour {
public:
    engine::AssetRef<engine::Material> grayscaleMaterial;
    std::vector<engine::Ref<engine::Graphic>> graphics;
    bool autoFind = false;

    template <class V>
    void Reflect(V& v) {
        v("grayscaleMaterial", grayscaleMaterial);
        v("graphics", graphics);
        v("autoFind", autoFind);
    }

    void Awake() override;

    // Gives every graphic `material`; none restores each graphic's normal look.
    void SetMaterial(const engine::AssetRef<engine::Material>& material);
    void SetDefaultState() { SetMaterial({}); }
    void SetGrayscaleState() { SetMaterial(grayscaleMaterial); }
    void SetDefaultOrGrayState(bool isDefault) { isDefault ? SetDefaultState() : SetGrayscaleState(); }
};

}  // namespace Client
