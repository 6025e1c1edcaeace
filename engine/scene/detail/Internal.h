// Calls between the scene module's own source files; not part of the public interface.
#pragma once

#include <cstdint>

#include "engine/scene/Coroutine.h"

namespace engine {
class Behaviour;
class Transform;
}  // namespace engine

namespace engine::detail {

CoroutineId StartRoutine(Behaviour& owner, Coroutine routine);
void StopRoutine(Behaviour& owner, CoroutineId id);
void StopRoutinesOf(const Behaviour& owner);
void AdvanceRoutines();
void ClearRoutines();
int RoutineCount();

void ClearTweens();

// The template asset kind, registered on first use of Assets so that it is linked in.
void RegisterBuiltinAssetKinds();

}  // namespace engine::detail
