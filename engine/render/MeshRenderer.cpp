/*
 * Resolves which material a renderer draws with: a non-null _instance overrides the shared asset
 * in effectiveMaterial(), so the setters work by filling or resetting that one pointer.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

GS_REGISTER_ENUM(MeshKind, {{"box", MeshKind::Box},
                            {"sphere", MeshKind::Sphere},
                            {"capsule", MeshKind::Capsule},
                            {"cylinder", MeshKind::Cylinder},
                            {"cone", MeshKind::Cone},
                            {"plane", MeshKind::Plane},
                            {"quad", MeshKind::Quad}});
GS_REGISTER_COMPONENT(MeshRenderer);

Material& MeshRenderer::material() {
    if (!_instance) {
        // _instance is still null here, so the copy comes from the shared asset or the
        // placeholder.
        _instance = std::make_shared<Material>(effectiveMaterial());
        _instance->name += " (instance)";
    }
    return *_instance;
}

void MeshRenderer::SetMaterial(const Material& m) {
    // References handed out earlier by material() dangle after this.
    _instance = std::make_shared<Material>(m);
}

void MeshRenderer::SetSharedMaterial(AssetRef<Material> m) {
    sharedMaterial = std::move(m);
    _instance.reset();
}

const Material& MeshRenderer::effectiveMaterial() const {
    if (_instance) return *_instance;
    if (sharedMaterial) return *sharedMaterial;
    return *Material::Placeholder();
}

}  // namespace engine
