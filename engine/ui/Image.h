// Image: a sprite (or a plain colour rectangle when none) drawn in the widget's rect, tinted by
// `color`. Types: simple (stretched), sliced (9-slice by the sprite's border), filled (only
// `fillAmount` of it shows: horizontal, vertical or radial, from `fillOrigin`). A horizontal or
// vertical fill of a sprite with a border is drawn sliced into the filled part, so a rounded bar
// fills its track as a shorter rounded bar.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Image final : public Graphic {
public:
    AssetRef<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;       // see FillMethod
    float fillAmount = 1.0f;  // 0..1
    bool fillClockwise = true;
    bool preserveAspect = false;  // fit the sprite's aspect inside the rect

    template <class V>
    void Reflect(V& v) {
        Graphic::Reflect(v);
        v("sprite", sprite);
        v("imageType", type);  // "type" names the component in files
        v("fillMethod", fillMethod);
        v("fillOrigin", fillOrigin);
        v("fillAmount", fillAmount);
        v("fillClockwise", fillClockwise);
        v("preserveAspect", preserveAspect);
    }
};

}  // namespace engine
