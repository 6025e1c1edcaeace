#include "engine/anim/AnimAssetKinds.h"

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Avatar.h"
#include "engine/anim/detail/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace engine {

namespace {

template <class T>
std::shared_ptr<T> Finish(std::shared_ptr<T> asset, const anim_detail::JsonReader& r, LoadContext& ctx) {
    if (!asset) {
        if (r.errors().empty()) throw AssetError(ctx.file(), "", "not a usable asset");
        // Everything but the first problem is logged; the first one is the AssetError.
        for (size_t i = 1; i < r.errors().size(); ++i) Log::Error(r.errors()[i]);
        throw AssetError(ctx.file(), r.firstPointer(), r.firstMessage());
    }
    // A reload (strict) refuses the whole file: a controller with a state left out must not reach
    // the animators that play it.
    if (ctx.strict() && !r.errors().empty()) throw AssetError(ctx.file(), r.firstPointer(), r.firstMessage());
    for (const auto& e : r.errors()) Log::Error(e);
    return asset;
}

}  // namespace

void RegisterAnimAssetKinds() {
    Assets::RegisterKind<AnimationClip>("clip", [](const nlohmann::json& j, LoadContext& ctx) {
        anim_detail::JsonReader r(ctx.file());
        return Finish(AnimationClip::FromJson(j, r), r, ctx);
    });
    // Controllers map each clip curve to a bone slot by index when they load, so a hot-reloaded
    // clip is copied into the live one only while its curves name the same bones in the same order.
    Assets::SetReloadInPlace<AnimationClip>(
        [](AnimationClip& live, const AnimationClip& fresh, std::string& why) {
            bool same = live.curves.size() == fresh.curves.size();
            // Testing `same` first also keeps the index within fresh.curves when the two sizes
            // differ.
            for (size_t i = 0; same && i < live.curves.size(); ++i)
                same = live.curves[i].path == fresh.curves[i].path;
            if (!same) {
                why = "the clip's bone curves changed (bones or their order): restart to use it";
                return false;
            }
            // Assigns into the existing object, so holders of a pointer to it see the new keys. On
            // the refusal above, live is left untouched.
            live = fresh;
            return true;
        });
    Assets::RegisterKind<Avatar>("avatar", [](const nlohmann::json& j, LoadContext& ctx) {
        anim_detail::JsonReader r(ctx.file());
        return Finish(Avatar::FromJson(j, r), r, ctx);
    });
    Assets::RegisterKind<AnimatorController>(
        "animatorController", [](const nlohmann::json& j, LoadContext& ctx) {
            anim_detail::JsonReader r(ctx.file());
            AnimatorController::Resolvers res;
            // An AssetError becomes a null result with its text in err, so a clip that fails to
            // load does not unwind the controller's parse. The avatar resolver does the same.
            res.clip = [](const std::string& path, std::string& err) -> std::shared_ptr<const AnimationClip> {
                try {
                    return Assets::Load<AnimationClip>(path);
                } catch (const AssetError& e) {
                    err = e.what();
                    return nullptr;
                }
            };
            res.avatar = [](const std::string& path, std::string& err) -> std::shared_ptr<const Avatar> {
                try {
                    return Assets::Load<Avatar>(path);
                } catch (const AssetError& e) {
                    err = e.what();
                    return nullptr;
                }
            };
            return Finish(AnimatorController::FromJson(j, r, res), r, ctx);
        });
}

namespace {
const bool kRegistered = (RegisterAnimAssetKinds(), true);
}

}  // namespace engine
