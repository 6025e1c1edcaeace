// Graphic: the base of drawn canvas widgets (Image, Text): a colour, whether the widget catches
// the pointer, and an optional material (the greyscale material draws it in grey).
#pragma once

#include "engine/render/Material.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"

namespace engine {

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    AssetRef<Material> material;  // none: the normal look

    template <class V>
    void Reflect(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
        v("material", material);
    }

    bool isGreyscale() const { return material && material->shader == ShaderKind::Greyscale; }
    // The greyscale material, for scripts: image->material = Graphic::GreyscaleMaterial().
    static AssetRef<Material> GreyscaleMaterial();

protected:
    Graphic() = default;
};

}  // namespace engine
