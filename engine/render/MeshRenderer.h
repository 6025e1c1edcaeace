// MeshRenderer: draws one of the primitive meshes (Primitives.h) at its object's transform.
//
// `sharedMaterial` is the asset every renderer naming it shares. material() gives this renderer
// its own copy the first time it is asked for (so a script can recolour one character without
// touching the others); SetSharedMaterial drops the copy. A renderer with neither draws with the
// placeholder material.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflection.h"

namespace engine {

class FigureDetail;
class Transform;

class MeshRenderer : public Behaviour {
public:
    MeshKind mesh = MeshKind::Box;
    AssetRef<Material> sharedMaterial;
    bool castShadows = true;
    // Drawn into the shadow map only: a simple shape standing in for the shadow of finer parts
    // (a figure's limbs and gear) that have castShadows off. The material is not used.
    bool shadowOnly = false;
    // Of a shadowOnly box: the part whose material it is drawn in, in the main pass, while its figure
    // is drawn as a stand-in (FigureDetail).
    Ref<MeshRenderer> colourOf;
    // A part drawn as itself (at its coarsest) while its figure is drawn as a stand-in: a shape the
    // boxes would lose, such as a helmet.
    bool inStandIn = false;

    template <class V>
    void Reflect(V& v) {
        v("mesh", mesh);
        v("sharedMaterial", sharedMaterial);
        v("castShadows", castShadows);
        v("shadowOnly", shadowOnly);
        v("colourOf", colourOf);
        v("inStandIn", inStandIn);
    }

    // This renderer's own material, copied from the shared one on first use.
    Material& material();
    void SetMaterial(const Material& m);
    void SetSharedMaterial(AssetRef<Material> m);
    // What is drawn: the own copy if any, else the shared material, else the placeholder.
    const Material& effectiveMaterial() const;
    bool hasInstanceMaterial() const { return _instance != nullptr; }

private:
    friend class FigureDetail;
    std::shared_ptr<Material> _instance;
    // FigureDetail::Of's cache: the figure, its root's transform, the epoch it was found in.
    FigureDetail* _figure = nullptr;
    const Transform* _figureRoot = nullptr;
    uint64_t _figureEpoch = UINT64_MAX;
};

}  // namespace engine
