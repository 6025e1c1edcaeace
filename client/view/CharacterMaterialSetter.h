// CharacterMaterialSetter: extra renderer/material pairs a character puts on at death, for the parts
// the body material does not cover (a helmet, a shield, the mount).
#pragma once

#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Ref.h"

namespace Client {

struct CharacterMaterialSetter {
    struct Item {
        engine::Ref<engine::MeshRenderer> renderer;
        engine::AssetRef<engine::Material> material;
        template <class V>
        void Reflect(V& v) {
            v("renderer", renderer);
            v("material", material);
        }
    };
    std::vector<Item> items;

    // Each renderer, in order, gets its material as the shared one; gone renderers are skipped.
    void Apply() const {
        for (const Item& item : items)
            if (engine::MeshRenderer* r = item.renderer.get()) r->SetSharedMaterial(item.material);
    }

    template <class V>
    void Reflect(V& v) {
        v("items", items);
    }
};

}  // namespace Client
