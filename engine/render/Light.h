// A directional light: shines along its object's forward (+Z) axis. The first enabled light in
// the live scenes lights the 3D pass; without one, surfaces get ambient light only.
#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"

namespace engine {

class Light : public Behaviour {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 0.8f;
    bool shadows = true;
    float shadowStrength = 0.65f;  // 0..1
    float shadowDistance = 40.0f;  // metres around the view centre that receive shadows
    Color ambientSky{0.5f, 0.55f, 0.65f, 1.0f};
    Color ambientGround{0.3f, 0.28f, 0.25f, 1.0f};

    template <class V>
    void Reflect(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("shadows", shadows);
        v("shadowStrength", shadowStrength);
        v("shadowDistance", shadowDistance);
        v("ambientSky", ambientSky);
        v("ambientGround", ambientGround);
    }

    // The light of the 3D pass: the first enabled light in scene order, or null. The lights keep
    // a list of the enabled ones, so one light (the usual case) is found without a scene walk.
    static Light* first();

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

}  // namespace engine
