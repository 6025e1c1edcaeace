/*
 * Forwards enable changes to the scene runtime and coroutine requests to the scheduler, which
 * holds the started routines.
 */
#include "engine/scene/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/detail/Internal.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    SceneRuntime::OnBehaviourEnabledChanged(*this);
}

CoroutineId Behaviour::StartCoroutine(Coroutine routine) {
    if (!routine.valid()) return {};
    // Leaves _enabled untested, so a disabled behaviour can still start routines; on refusal the
    // by-value parameter destroys the routine's frame.
    if (!_awoken || !gameObject().activeInHierarchy()) {
        Log::Warning("StartCoroutine: the behaviour's object is inactive; the routine does not run", name());
        return {};
    }
    return detail::StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(CoroutineId id) {
    // The scheduler also compares the owner, so another behaviour's id stops nothing.
    if (id) detail::StopRoutine(*this, id);
}

void Behaviour::StopAllCoroutines() {
    detail::StopRoutinesOf(*this);
}

}  // namespace engine
