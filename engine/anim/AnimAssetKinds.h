// Registers the animation asset kinds with the asset registry: "clip" (AnimationClip),
// "animatorController" (AnimatorController) and "avatar" (Avatar). Problems that leave an asset
// usable (a bad key, a transition to a missing state) are logged once, when the file is first
// loaded, naming the file and JSON pointer; a file that is no asset of its kind at all is an
// AssetError like any other asset's.
#pragma once

namespace engine {

// Idempotent; runs during static initialisation of the anim library as well.
void RegisterAnimAssetKinds();

}  // namespace engine
