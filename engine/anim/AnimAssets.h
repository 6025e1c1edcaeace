// Loads clips, controllers and avatars by asset path (relative to the assets root) and keeps
// them for the run, so every animator of a kind shares one copy. Failures are logged once per
// path with the asset named, and remembered, so a bad file does not flood the log each time a
// template is instantiated.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Avatar.h"

namespace engine {

class AnimAssets {
public:
    static std::shared_ptr<const AnimationClip> Clip(const std::string& path);
    static std::shared_ptr<const AnimatorController> Controller(const std::string& path);
    static std::shared_ptr<const Avatar> LoadAvatar(const std::string& path);
    // Forgets everything loaded (tests, and reloading edited assets).
    static void Clear();
};

}  // namespace engine
