/*
 * Reports its creation to the attribution SDK, which counts such objects.
 */
#include "engine/sdk/runtime/AttributionSdkObject.h"

#include "engine/sdk/AttributionSdk.h"

namespace engine::sdk {

void AttributionSdkObject::Awake() {
    AttributionSdk::OnObjectCreated();
}

}  // namespace engine::sdk
