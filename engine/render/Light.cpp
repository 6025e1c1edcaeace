/*
 * Tracks enabled lights and picks the one for the 3D pass. Lights join the list in OnEnable and
 * leave it in OnDisable or on destruction; first() reads it, skipping those not active.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

GS_REGISTER_COMPONENT(Light);

namespace {
std::vector<Light*>& Enabled() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

void Light::OnEnable() {
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}
void Light::OnDisable() {
    std::erase(Enabled(), this);
}
Light::~Light() {
    std::erase(Enabled(), this);
}

Light* Light::first() {
    Light* only = nullptr;
    int count = 0;
    for (Light* l : Enabled())
        if (l->isActiveAndEnabled()) {
            only = l;
            ++count;
        }
    // With two or more active, list order is only enable order, so the scene has to be searched.
    if (count <= 1) return only;
    for (Light* l : FindObjectsOfType<Light>())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace engine
