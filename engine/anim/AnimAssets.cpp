/*
 * Caches parsed animation assets by path, with one map per type and a shared map of failures. The
 * public loaders supply a parse step to LoadCached, which looks up, reads, parses, logs and stores
 * under one lock. Controller resolves its clips and avatars through the same loaders, so these
 * land in the cache too.
 */
#include "engine/anim/AnimAssets.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

#include "engine/anim/detail/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {

namespace {

struct Cache {
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
    std::map<std::string, std::shared_ptr<const Avatar>> avatars;
    std::map<std::string, std::string> failures;  // path -> first error
};

Cache& TheCache() {
    static Cache c;
    return c;
}
// Recursive because parsing a controller calls Clip and LoadAvatar on the same thread while
// LoadCached still holds the lock; a plain mutex would deadlock there.
std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
}

void Report(const anim_detail::JsonReader& r) {
    for (const auto& e : r.errors()) Log::Error(e);
}

template <class T, class Parse>
std::shared_ptr<const T> LoadCached(std::map<std::string, std::shared_ptr<const T>>& map, const std::string& path,
                                    Parse parse) {
    std::lock_guard lock(Mutex());
    auto& cache = TheCache();
    if (auto it = map.find(path); it != map.end()) return it->second;
    // A path that failed before returns null without reading the file or logging again, until
    // Clear.
    if (cache.failures.count(path)) return nullptr;
    anim_detail::JsonReader reader(path);
    nlohmann::json j;
    std::shared_ptr<const T> result;
    if (anim_detail::ReadJsonFile((Paths::AssetsRoot() / path).string(), reader, j)) result = parse(j, reader);
    // Runs for successful parses too, since a usable asset can still have errors. Problems in a
    // controller's clips are logged before its own, as those loads finish inside parse.
    Report(reader);
    if (!result) {
        cache.failures[path] = reader.errors().empty() ? "unusable" : reader.errors().front();
        return nullptr;
    }
    map[path] = result;
    return result;
}

std::string FailureOf(const std::string& path) {
    std::lock_guard lock(Mutex());
    auto it = TheCache().failures.find(path);
    return it == TheCache().failures.end() ? std::string() : it->second;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimAssets::Clip(const std::string& path) {
    return LoadCached(TheCache().clips, path, [](const nlohmann::json& j, anim_detail::JsonReader& r) {
        return std::shared_ptr<const AnimationClip>(AnimationClip::FromJson(j, r));
    });
}

std::shared_ptr<const Avatar> AnimAssets::LoadAvatar(const std::string& path) {
    return LoadCached(TheCache().avatars, path, [](const nlohmann::json& j, anim_detail::JsonReader& r) {
        return std::shared_ptr<const Avatar>(Avatar::FromJson(j, r));
    });
}

std::shared_ptr<const AnimatorController> AnimAssets::Controller(const std::string& path) {
    return LoadCached(TheCache().controllers, path, [](const nlohmann::json& j, anim_detail::JsonReader& r) {
        AnimatorController::Resolvers res;
        res.clip = [](const std::string& p, std::string& err) {
            auto c = AnimAssets::Clip(p);
            // LoadCached records the failure before it returns null, so the reason can be looked
            // up here.
            if (!c) err = FailureOf(p);
            return c;
        };
        res.avatar = [](const std::string& p, std::string& err) {
            auto a = AnimAssets::LoadAvatar(p);
            if (!a) err = FailureOf(p);
            return a;
        };
        return std::shared_ptr<const AnimatorController>(AnimatorController::FromJson(j, r, res));
    });
}

void AnimAssets::Clear() {
    std::lock_guard lock(Mutex());
    // Drops only the cache's own references: assets still held elsewhere stay alive, and the next
    // load of their path makes a separate copy. Remembered failures go too, so those files are
    // tried again.
    TheCache() = Cache{};
}

}  // namespace engine
